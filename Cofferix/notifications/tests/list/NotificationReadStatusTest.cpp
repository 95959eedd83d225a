// The read status over the real settings file, with the current moment set by the case.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ListSettings.h"
#include "common/CommonError.h"
#include "notifications/list/NotificationCenterStatusService.h"

using namespace cofferix;

namespace {

// Moves a clock by hand and checks the status the service gives for a list of messages. For each
// listing the service stores when an identifier was first seen, and compares that date with the
// stored moment of the last click. A message first seen after the click, or with no click at all,
// makes the list unread. Seen dates, click and service share one settings file, so a case can
// read, spoil or reopen what is stored.
const QDateTime kFirstSeen(QDate(2021, 5, 4), QTime(10, 0, 0, 250), Qt::UTC);

NotificationCenterMessage messageOf(const std::string& uuid) {
    return {.lockerName = std::nullopt,
            .itemUUID = uuid,
            .sharerEmail = "b@example.com",
            .updatedAt = "",
            .updatedAtDate = kFirstSeen,
            .shareStatus = NotificationCenterMessageType::newInvite};
}

class NotificationReadStatus : public ::testing::Test {
protected:
    // The clock reads m_now at each call. After reopen() a new service is needed, because the old
    // one was built on the former storage.
    std::shared_ptr<NotificationCenterStatusService> makeService() {
        return std::make_shared<NotificationCenterStatusService>(m_settings.storage(),
                                                                 [this] { return m_now; });
    }
    // Minutes count from kFirstSeen. The clock is set before the list is passed on, since the
    // service dates new messages with it. None means that the stream failed.
    std::optional<NotificationCenterListStatus> statusAt(int minutes,
                                                         const std::vector<std::string>& uuids) {
        m_now = kFirstSeen.addSecs(60 * minutes);
        std::vector<NotificationCenterMessage> messages;
        for (const std::string& uuid : uuids) {
            messages.push_back(messageOf(uuid));
        }
        return listtest::onlyValue(m_service->listStatus(messages));
    }
    // The click on the notifications item, as the centre scene stores it.
    void clickAt(int minutes) {
        m_settings.storage()->set(defaultsKeys::seenNotificationCenterLastSeenDate,
                                  kFirstSeen.addSecs(60 * minutes));
    }
    nlohmann::json storedSeen() const {
        const auto data = m_settings.storage()->get(defaultsKeys::seenNotificationCenterMessages);
        return data ? nlohmann::json::parse(data->toStdString(), nullptr, false) : nullptr;
    }

    // The service is initialised last, from the storage and the clock above it.
    listtest::ListSettings m_settings;
    QDateTime m_now = kFirstSeen;
    std::shared_ptr<NotificationCenterStatusService> m_service = makeService();
};

TEST_F(NotificationReadStatus, FollowsTheSeenDatesAndTheClicks) {
    using Status = NotificationCenterListStatus;
    // The first list after installation: no click yet.
    EXPECT_EQ(statusAt(0, {"one"}), Status::unreadedMessages);
    clickAt(5);
    EXPECT_EQ(statusAt(6, {"one"}), Status::newMessages);
    // "two" is first seen at minute 7, after the click at 5, and one such message makes the whole
    // list unread.
    EXPECT_EQ(statusAt(7, {"one", "two"}), Status::unreadedMessages);
    // First seen at the very moment of the click: read.
    clickAt(7);
    EXPECT_EQ(statusAt(8, {"one", "two"}), Status::newMessages);
    // Gone from one list and back: seen anew.
    EXPECT_EQ(statusAt(9, {"one"}), Status::newMessages);
    // The list at minute 9 dropped the record of "two". It is dated 10 now, later than the click
    // at 7, and so unread again.
    EXPECT_EQ(statusAt(10, {"one", "two"}), Status::unreadedMessages);
}

TEST_F(NotificationReadStatus, AnEmptyListHasNoMessagesAndStoresAnEmptyArray) {
    clickAt(5);
    ASSERT_EQ(statusAt(0, {"one"}), NotificationCenterListStatus::newMessages);
    EXPECT_EQ(statusAt(1, {}), NotificationCenterListStatus::noMessages);
    // The record of "one" is gone, but the key stays with an empty array, which is different from
    // nothing stored.
    EXPECT_EQ(storedSeen(), nlohmann::json::array());
}

TEST_F(NotificationReadStatus, StoresSecondsSince2001AndReadsThemBackAfterARestart) {
    ASSERT_TRUE(statusAt(0, {"one", "one"}));
    // Two messages of one item give two records.
    const nlohmann::json expected = {{{"uuid", "one"}, {"saveDate", 641815200.25}},
                                     {{"uuid", "one"}, {"saveDate", 641815200.25}}};
    // 2001-01-01 to 2021-05-04 is 7428 days, or 641779200 seconds; ten hours add 36000 and the 250
    // ms give .25. A quarter is exact in binary, so comparing for equality works.
    EXPECT_EQ(storedSeen(), expected);
    clickAt(5);
    const auto before = statusAt(6, {"one"});

    m_settings.reopen();
    m_service = makeService();
    // The listing at minute 6 had "one" once, so one record is left, and it keeps its first date.
    const auto seen = listtest::onlyValue(m_service->loadSeenMessages());
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, (std::vector<NotificationCenterMessageStatusInfo>{{"one", kFirstSeen}}));
    EXPECT_EQ(statusAt(7, {"one"}), before);
}

struct SeenDataCase {
    const char* name;
    const char* data;
};

// Each row breaks at another level: the syntax, the outer type, the type of a field, a missing
// field.
const SeenDataCase kUnreadableSeen[] = {
    {"notJson", "{not json"},
    {"notAnArray", R"({"uuid": "one", "saveDate": 1})"},
    {"dateAsText", R"([{"uuid": "one", "saveDate": "2021-05-04"}])"},
    {"noUuid", R"([{"saveDate": 1}])"},
};

class NotificationUnreadableSeen : public NotificationReadStatus,
                                   public ::testing::WithParamInterface<SeenDataCase> {};

TEST_P(NotificationUnreadableSeen, CountsAsNothingSeenAndIsReplaced) {
    m_settings.storage()->set(defaultsKeys::seenNotificationCenterMessages,
                              QByteArray(GetParam().data));
    EXPECT_FALSE(listtest::onlyValue(m_service->loadSeenMessages()));
    // The click lies a minute before the listing. A seen date of 1 taken from the second row would
    // be older than it and give newMessages.
    clickAt(-1);
    // A message "seen" before the click in the unreadable data is seen now.
    EXPECT_EQ(statusAt(0, {"one"}), NotificationCenterListStatus::unreadedMessages);
    EXPECT_EQ(storedSeen().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Data, NotificationUnreadableSeen, ::testing::ValuesIn(kUnreadableSeen),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotificationReadStatus, NothingStoredIsItemNotFound) {
    std::optional<CommonError> failure;
    // Values are ignored; failure is set by the error handler alone, so a stream that gave an
    // empty list would fail the case.
    m_service->loadSeenMessages().subscribe(
        {}, [&](rx::Error error) { failure = rx::errorAs<CommonError>(error); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), CommonError::Case::itemNotFound);
}

}  // namespace
