// The discard filters over the real settings file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ListSettings.h"
#include "notifications/list/NotificationFilterService.h"

using namespace cofferix;

namespace {

// Drives one filter service against the settings file and compares three results of a change: the
// filters it returns, the JSON under its settings key and the count of delegate calls. The fixture
// sets the delegate before the case body runs, so the count starts with the first filter the case
// adds. Every case has its own fixture, hence an empty folder and a count of zero.
class CountingDelegate final : public NotificationFilterServiceDelegate {
public:
    void filtersDidChange() override { ++calls; }
    int calls = 0;
};

class NotificationFilters : public ::testing::Test {
protected:
    void SetUp() override { m_service.setDelegate(m_delegate); }

    // An absent key gives null and broken text a discarded value, so a bad store fails a
    // comparison instead of throwing.
    nlohmann::json stored() const {
        const auto data =
            m_settings.storage()->get(defaultsKeys::notificationCenterMessagesFilters);
        return data ? nlohmann::json::parse(data->toStdString(), nullptr, false) : nullptr;
    }

    // Must stay above the service, whose initialiser takes the storage from it.
    listtest::ListSettings m_settings;
    NotificationFilterService m_service{m_settings.storage()};
    std::shared_ptr<CountingDelegate> m_delegate = std::make_shared<CountingDelegate>();
};

TEST_F(NotificationFilters, ANewKindReplacesTheItemsFilter) {
    using Kind = NotificationCenterMessageType;
    m_service.addFilter("item-1", {Kind::newInvite});
    m_service.addFilter("item-2", {Kind::sharedLockerRemoved});
    // The old entry goes and the new one is appended, so item-1 ends up behind item-2.
    m_service.addFilter("item-1", {Kind::waitingForShareSourceToLogin});
    EXPECT_EQ(m_service.filters(), (std::vector<NotificationFilterInfo>{
                                       {"item-2", {Kind::sharedLockerRemoved}},
                                       {"item-1", {Kind::waitingForShareSourceToLogin}}}));
    const nlohmann::json expected = {
        {{"itemUUID", "item-2"}, {"discardedTypes", {"sharedLockerRemoved"}}},
        {{"itemUUID", "item-1"}, {"discardedTypes", {"waitingForShareSourceToLogin"}}}};
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(m_delegate->calls, 3);
}

TEST_F(NotificationFilters, UnreadableDataIsNoFiltersAndTheNextFilterReplacesIt) {
    // The last text is valid JSON of the right shape; only the capital N makes its kind unknown.
    for (const char* data : {"{not json", R"({"itemUUID": "a"})",
                             R"([{"itemUUID": "a", "discardedTypes": ["NewInvite"]}])"}) {
        SCOPED_TRACE(data);
        m_settings.storage()->set(defaultsKeys::notificationCenterMessagesFilters,
                                  QByteArray(data));
        EXPECT_TRUE(m_service.filters().empty());
        m_service.addFilter("item-1", {NotificationCenterMessageType::newInvite});
        EXPECT_EQ(stored().size(), 1u);
    }
}

TEST_F(NotificationFilters, AFilterThatCannotBeWrittenKeepsTheStoredOnesAndTellsNoOne) {
    m_service.addFilter("item-1", {NotificationCenterMessageType::newInvite});
    const nlohmann::json before = stored();
    // These bytes are not UTF-8, so they cannot be written as JSON text. The one delegate call
    // counted below belongs to the first filter.
    EXPECT_ANY_THROW(m_service.addFilter("\xff\xfe", {NotificationCenterMessageType::newInvite}));
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(m_delegate->calls, 1);
}

}  // namespace
