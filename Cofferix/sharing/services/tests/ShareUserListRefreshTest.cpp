/*
 * Exercises the cache of locker items behind the share user list, using the harness's service and
 * a scripted source of share messages. Unlocks and message types are pushed through subjects, and
 * the main loop then runs until the cache shows the refresh. The tests settle when the cache is
 * filled, kept or emptied, and what a subscriber to a locker's recipients receives.
 */
#include <gmock/gmock.h>

#include "ShareHarness.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/items/FolderItemsService.h"
#include "rx/PublishSubject.h"
#include "sharetest/StoredUser.h"
#include "sharing/ports/ShareMessagesSource.h"
#include "sharing/services/ShareUserListService.h"

namespace componenttest {
namespace {

using cofferix::CommonError;

// The broker's share messages as the test sends them.
class ScriptedShareMessages final : public cofferix::ShareMessagesSource {
public:
    rx::Observable<std::string> shareMessageTypes() override { return types.asObservable(); }
    rx::PublishSubject<std::string> types;
};

class ShareUserListRefresh : public ShareHarness {
protected:
    void SetUp() override {
        // The base SetUp must come first, since it prepares the folder items the service is
        // created over.
        ShareHarness::SetUp();
        m_service = cofferix::ShareUserListService::create(m_folderItems, m_messages,
                                                           m_unlocks.asObservable());
    }

    bool cacheHolds(const std::string& itemId) const {
        const auto items = m_service->cachedListData().value();
        return std::ranges::any_of(items, [&](const api::LockerItem& i) { return i.id == itemId; });
    }
    // Refreshes finish asynchronously, so the main loop has to run for them to arrive. The result
    // is false when the condition was not met in time.
    bool waitUntil(const std::function<bool()>& done) const {
        return dispatch::testing::runMainUntil(done);
    }

    std::shared_ptr<ScriptedShareMessages> m_messages = std::make_shared<ScriptedShareMessages>();
    rx::PublishSubject<rx::Unit> m_unlocks;
    std::shared_ptr<cofferix::ShareUserListService> m_service;
};

TEST_F(ShareUserListRefresh, AnUnlockAndARejectRefreshTheCache) {
    EXPECT_TRUE(m_service->cachedListData().value().empty());
    m_unlocks.onNext({});
    ASSERT_TRUE(waitUntil([&] { return cacheHolds(m_item.item.id); }));
    // Made after the first refresh, so the cache can hold this item only if the reject message
    // caused another fetch.
    const TestItem added = createItem(me);
    m_messages->types.onNext("item_share_reject");
    EXPECT_TRUE(waitUntil([&] { return cacheHolds(added.item.id); }));
}

// The two failures are checked in this order because the second empties the cache: a failed
// fetchList() must first be seen to leave the old item in place.
TEST_F(ShareUserListRefresh, AFailedEventRefreshEmptiesTheCacheAndAFailedFetchKeepsIt) {
    m_unlocks.onNext({});
    ASSERT_TRUE(waitUntil([&] { return cacheHolds(m_item.item.id); }));
    // A stored identity the service does not know: the listing is refused.
    sharetest::storeUser(*m_settings, me.account.userId, me.email, "not-" + me.uuid, me.keyId);
    EXPECT_TRUE(await(m_service->fetchList()).error);
    EXPECT_TRUE(cacheHolds(m_item.item.id));
    m_messages->types.onNext("item_share_accept");
    EXPECT_TRUE(waitUntil([&] { return m_service->cachedListData().value().empty(); }));
}

TEST_F(ShareUserListRefresh, RecipientsNeedALockerTheCacheHolds) {
    EXPECT_TRUE(await(m_service->observeRecipients(std::nullopt))
                    .failedWith(CommonError::Case::userNotFound));
    // No unlock was sent in this test, so the cache is still empty and the subscription fails with
    // noItems at once, without the main loop running.
    std::vector<std::string> events;
    auto observing =
        m_service->observeRecipients(m_item.item.id)
            .subscribe([&](const auto&) { events.push_back("list"); },
                       [&](rx::Error e) {
                           const auto error = rx::errorAs<CommonError>(e);
                           events.push_back(error && error->kind() == CommonError::Case::noItems
                                                ? "noItems"
                                                : "other error");
                       });
    EXPECT_EQ(events, std::vector<std::string>{"noItems"});
    ASSERT_FALSE(await(m_service->fetchList()).error);
    ASSERT_TRUE(cacheHolds(m_item.item.id));
    // An error ends a subscription, so filling the cache afterwards brings this observer nothing
    // more. A caller has to subscribe again to get a list.
    EXPECT_EQ(events, std::vector<std::string>{"noItems"});
    // The cache's current list arrives at the subscription.
    std::vector<std::vector<api::ShareRecipient>> lists;
    auto following = m_service->observeRecipients(m_item.item.id).subscribe([&](const auto& list) {
        lists.push_back(list);
    });
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].size(), 1u);
    EXPECT_EQ(lists[0][0].shareUserType, api::ShareInviteType::currentUserIsOwner);
    following.dispose();
    observing.dispose();
}

}  // namespace
}  // namespace componenttest
