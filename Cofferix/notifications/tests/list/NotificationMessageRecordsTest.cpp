// The message records, their order, and the time stamps of the invitations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "common/CommonError.h"
#include "notifications/list/NotificationCenterMessage.h"
#include "notifications/list/NotificationInvitationMessage.h"

using namespace cofferix;

namespace {

// Checks how message lists are joined and sorted, how raw text becomes a kind, and how a pending
// folder item becomes an invitation. The conversion takes the item, an optional key and a function
// that opens the encrypted value; the cases pass a lambda for the last, so they choose the
// decrypted text or the error. Time stamps go from UTC text to a date and then to text in the
// local zone, which is why those cases set the process's zone around the call.
NotificationCenterMessage messageAt(const std::string& uuid, const QDateTime& date,
                                    NotificationCenterMessageType kind) {
    return {.lockerName = std::nullopt,
            .itemUUID = uuid,
            .sharerEmail = "b@example.com",
            .updatedAt = "",
            .updatedAtDate = date,
            .shareStatus = kind};
}

// Has to stay above the stamp table, which copies it while the file's constants are initialised
// from top to bottom.
const QDateTime kTen(QDate(2021, 5, 4), QTime(10, 0), Qt::UTC);

// A folder item's decrypted value, with the name or without it.
std::string folderValue(bool named) {
    // Only the name varies; the rest is the same in both forms, so a failure without it can be put
    // down to the name.
    return std::string("{") + (named ? R"("name": "Trip", )" : "") +
           R"("item_id": "AbC-1", "crypto_version": 3, "keys": {)"
           R"("container_encryption_secret_key": "ZW5j", "container_signing_secret_key": "c2ln",)"
           R"("volume_key": "dm9s"}})";
}

TEST(NotificationMessageRecords, ThreeEmptyListsGiveNoMessages) {
    EXPECT_TRUE(Notifications{}.allMessages().empty());
}

TEST(NotificationMessageRecords, NewestFirstAndEqualDatesKeepTheJoinedOrder) {
    using Kind = NotificationCenterMessageType;
    Notifications notifications;
    notifications.shareInvites = {messageAt("invite-1", kTen, Kind::newInvite),
                                  messageAt("invite-2", kTen, Kind::newInvite)};
    // The newer message stands second in its own list, so coming out first takes a sort and not
    // just joining the lists.
    notifications.pendingShares = {
        messageAt("pending", kTen, Kind::waitingForShareSourceToLogin),
        messageAt("later", kTen.addSecs(60), Kind::waitingForShareSourceToLogin)};
    notifications.removedSharedLockerMessages = {
        messageAt("removed", kTen, Kind::sharedLockerRemoved)};
    std::vector<std::string> order;
    for (const NotificationCenterMessage& message : notifications.allMessages()) {
        order.push_back(message.itemUUID);
    }
    // "later" is dated 10:01 and leads. The other four share 10:00 and keep the order invites,
    // pending, removed, which a sort that is not stable could break.
    EXPECT_EQ(order,
              (std::vector<std::string>{"later", "invite-1", "invite-2", "pending", "removed"}));
}

TEST(NotificationMessageRecords, AKindIsItsExactRawText) {
    EXPECT_EQ(api::enumFromRaw<NotificationCenterMessageType>("newInvite"),
              NotificationCenterMessageType::newInvite);
    EXPECT_EQ(api::enumFromRaw<NotificationCenterMessageType>("NewInvite"), std::nullopt);
}

// Sets TZ for the case and back afterwards.
class TimeZoneScope {
public:
    // Changes the zone of the whole process, not of one thread; tzset() makes the C library read
    // the new value.
    explicit TimeZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            // Copied into a string, because the text getenv() points to may change with the
            // setenv() below.
            m_old = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // A variable that was not set is removed again, since an empty TZ is not the same as none.
    ~TimeZoneScope() {
        if (m_old) {
            ::setenv("TZ", m_old->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> m_old;
};

struct StampCase {
    const char* name;
    const char* updatedAt;
    // None: the invitation fails to decode.
    std::optional<QDateTime> date;
    // Null in the rows without a date, where the case returns before reading it.
    const char* shown;
};

// The zone of the case is two hours ahead: 10:00 UTC shows as 12:00 PM and 07:59 as 09:59 AM. Each
// failing row departs from the accepted form in one point. The signed hour has the full length of
// a good stamp, and 30 February has the right shape but is no day, so neither length nor pattern
// alone would reject both.
const StampCase kStampCases[] = {
    {"serviceForm", "2021-05-04 10:00:00", kTen, "04/05/2021 12:00 PM"},
    {"morning", "2021-05-04 07:59:00", QDateTime(QDate(2021, 5, 4), QTime(7, 59), Qt::UTC),
     "04/05/2021 09:59 AM"},
    {"letterT", "2021-05-04T10:00:00", std::nullopt, nullptr},
    {"fraction", "2021-05-04 10:00:00.5", std::nullopt, nullptr},
    {"zone", "2021-05-04 10:00:00Z", std::nullopt, nullptr},
    {"noSeconds", "2021-05-04 10:00", std::nullopt, nullptr},
    {"signedHour", "2021-05-04 +1:00:00", std::nullopt, nullptr},
    {"noDay", "2021-02-30 10:00:00", std::nullopt, nullptr},
};

class InvitationTimeStamps : public ::testing::TestWithParam<StampCase> {};

TEST_P(InvitationTimeStamps, ReadInUtcAndShowInTheLocalZone) {
    const StampCase& row = GetParam();
    // Two hours ahead of UTC (POSIX counts westwards).
    const TimeZoneScope zone("UTC-2");
    api::LockerItem item;
    item.type = "folder";
    item.itemKey.status = api::LockerStatus::pending;
    item.itemKey.sharerEmail = "b@example.com";
    item.itemKey.updatedAt = row.updatedAt;
    // Ignores its arguments and returns a good value, so the stamp decides the outcome of a row.
    const auto openValue = [](const api::LockerItem&, const CXSecretBytes&) {
        return CXSecretBytes::fromText(folderValue(true));
    };
    const std::optional<CXSecretBytes> key = CXSecretBytes::fromText("secret");
    if (!row.date) {
        try {
            (void)invitationMessage(item, key, openValue);
            // Reached only if the bad stamp was accepted; without it such a row would pass
            // unnoticed.
            ADD_FAILURE() << "read " << row.updatedAt;
        } catch (const CommonError& error) {
            EXPECT_EQ(error.kind(), CommonError::Case::failedToDecode);
        }
        return;
    }
    const NotificationCenterMessage message = invitationMessage(item, key, openValue);
    EXPECT_EQ(message.updatedAtDate, *row.date);
    EXPECT_EQ(message.updatedAt, row.shown);
    EXPECT_EQ(message.lockerName, "Trip");
    EXPECT_EQ(message.itemUUID, "AbC-1");
    EXPECT_EQ(message.sharerEmail, "b@example.com");
    EXPECT_EQ(message.shareStatus, NotificationCenterMessageType::newInvite);
}

INSTANTIATE_TEST_SUITE_P(Stamps, InvitationTimeStamps, ::testing::ValuesIn(kStampCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InvitationMessage, FailsToDecodeWithoutKeyFolderTypeOrSharer) {
    api::LockerItem item;
    item.type = "folder";
    item.itemKey.sharerEmail = "b@example.com";
    item.itemKey.updatedAt = "2021-05-04 10:00:00";
    // Set when the decryption is called, to show which checks come before it.
    bool opened = false;
    const auto openValue = [&](const api::LockerItem&, const CXSecretBytes&) {
        opened = true;
        return CXSecretBytes::fromText(folderValue(false));
    };
    // True only for failedToDecode. A message that is returned and a CommonError of another kind
    // both give false.
    const auto failsToDecode = [&](const api::LockerItem& changed,
                                   const std::optional<CXSecretBytes>& key) {
        try {
            (void)invitationMessage(changed, key, openValue);
        } catch (const CommonError& error) {
            return error.kind() == CommonError::Case::failedToDecode;
        }
        return false;
    };
    EXPECT_TRUE(failsToDecode(item, std::nullopt));
    const std::optional<CXSecretBytes> key = CXSecretBytes::fromText("secret");
    auto file = item;
    file.type = "file";
    EXPECT_TRUE(failsToDecode(file, key));
    auto noSharer = item;
    noSharer.itemKey.sharerEmail.reset();
    EXPECT_TRUE(failsToDecode(noSharer, key));
    // The missing key, the wrong type and the missing sharer are all refused before anything is
    // decrypted.
    EXPECT_FALSE(opened);
    // A value without a name.
    EXPECT_TRUE(failsToDecode(item, key));
    // This time the value was opened, so the failure comes from its content, which lacks the name.
    EXPECT_TRUE(opened);
}

TEST(InvitationMessage, PassesTheDecryptionsOwnError) {
    api::LockerItem item;
    item.type = "folder";
    item.itemKey.sharerEmail = "b@example.com";
    item.itemKey.updatedAt = "2021-05-04 10:00:00";
    // The return type is spelled out because a body that only throws would be deduced as void.
    const auto refuse = [](const api::LockerItem&, const CXSecretBytes&) -> CXSecretBytes {
        throw CommonError::decryptKeyFailed();
    };
    try {
        (void)invitationMessage(item, CXSecretBytes::fromText("secret"), refuse);
        ADD_FAILURE();
    } catch (const CommonError& error) {
        // The error arrives as it was thrown and is not turned into failedToDecode, so a caller
        // can tell a refused key from a bad value.
        EXPECT_EQ(error.kind(), CommonError::Case::decryptKeyFailed);
    }
}

}  // namespace
