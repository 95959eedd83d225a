/*
 * Sends the locker list's change signal by hand and checks what subscribers to the sync state
 * service receive. The fixture takes its handler from the base list harness and builds the service
 * on it. The tests collect published values in vectors and compare them with the handler's own
 * aggregate.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cloudsync/starter/LockersSyncStateObserverService.h"
#include "lockers/testing/LockerListHarness.h"
#include "rx/DisposeBag.h"

namespace lockerstest {
namespace {

using cofferix::SyncState;

class SyncStateObserver : public LockerListTest {
protected:
    void SetUp() override {
        LockerListTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from that call, so it is checked
        // here before the handler is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        makeHandler();
        service = cofferix::makeLockersSyncStateObserverService(handler);
    }
    // What the list emits after any locker's sync state changed.
    void lockerSyncStateChanged() { emit handler->lockerSyncStateChanged(nullptr, 0); }
    void record(std::vector<SyncState>& into) {
        // The subscription writes through a reference until the bag lets go, so nothing may
        // publish once the test's vector is gone.
        bag.insert(
            service->state().subscribe([&into](const SyncState& state) { into.push_back(state); }));
    }

    std::shared_ptr<cofferix::LockersSyncStateObserverService> service;
    rx::DisposeBag bag;
};

TEST_F(SyncStateObserver, SubscribersShareTheValuesAndALaterOneSeesOnlyLaterOnes) {
    std::vector<SyncState> first;
    std::vector<SyncState> second;
    std::vector<SyncState> later;
    record(first);
    record(second);
    lockerSyncStateChanged();
    // Joins after one change: a replay on subscribing would make this list two values long instead
    // of one.
    record(later);
    // The aggregate is the same each time, and each change publishes it.
    lockerSyncStateChanged();
    const SyncState aggregate = handler->cloudLockersSyncState();
    EXPECT_EQ(first, (std::vector<SyncState>{aggregate, aggregate}));
    EXPECT_EQ(second, first);
    EXPECT_EQ(later, std::vector<SyncState>{aggregate});
}

TEST_F(SyncStateObserver, AfterTheServiceIsGoneAChangePublishesNothing) {
    std::vector<SyncState> seen;
    record(seen);
    service.reset();
    lockerSyncStateChanged();
    EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace lockerstest
