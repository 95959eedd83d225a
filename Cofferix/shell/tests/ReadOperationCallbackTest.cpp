/*
 * Calls the static read callback directly, without a volume, and checks when it raises the
 * inactivity flag. The table's cases fill the locker list before the view model is built, so they
 * check the state taken at construction. The last test edits the list afterwards, announces it
 * with lockerStatesChanged, and then lets the view model go.
 */
#include <gtest/gtest.h>

#include "ShellFakes.h"
#include "shell/MainViewModel.h"

namespace {

using namespace cofferix;
using namespace cofferix::testing;
using Sync = LockerStatus::Sync;

struct ReadCase {
    const char* name;
    // An empty optional is a mounted locker without a sync state, which does not keep a read from
    // counting.
    QList<std::optional<Sync>> lockers;
    bool countsAsActivity;
};

class ReadCallback : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadCallback, AReadCountsUnlessALockerSyncs) {
    auto inactivity = std::make_shared<FakeInactivityService>();
    auto lockers = std::make_shared<FakeLockers>();
    for (const auto& sync : GetParam().lockers) {
        lockers->lockers.append({LockerStatus::Mount::mounted, sync});
    }
    MainViewModel viewModel({std::make_shared<FakeAccountState>(), inactivity, lockers});
    MainViewModel::readOperationCallback();
    EXPECT_EQ(inactivity->flag.load(), GetParam().countsAsActivity);
}

// One syncing locker among three is enough to suppress the flag, while synced, pending, offline
// and absent states leave it to be raised.
INSTANTIATE_TEST_SUITE_P(
    MainViewModel, ReadCallback,
    ::testing::Values(
        ReadCase{"OneOfThreeSyncing", {Sync::synced, Sync::syncing, Sync::pending}, false},
        ReadCase{"AllSynced", {Sync::synced, Sync::synced, Sync::synced}, true},
        ReadCase{"AllPending", {Sync::pending, Sync::pending, Sync::pending}, true},
        ReadCase{"NoSyncState", {std::nullopt, Sync::offline}, true},
        ReadCase{"NoLockers", {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadCallback, TheFlagFollowsLockerChangesAndStopsWithTheViewModel) {
    auto inactivity = std::make_shared<FakeInactivityService>();
    auto lockers = std::make_shared<FakeLockers>();
    lockers->lockers = {{LockerStatus::Mount::mounted, Sync::syncing}};
    {
        MainViewModel viewModel({std::make_shared<FakeAccountState>(), inactivity, lockers});
        MainViewModel::readOperationCallback();
        EXPECT_FALSE(inactivity->flag.load());
        lockers->lockers[0].sync = Sync::synced;
        viewModel.lockerStatesChanged();
        MainViewModel::readOperationCallback();
        EXPECT_TRUE(inactivity->flag.load());
    }
    // The flag is still true from the read inside the block, so without this reset the last check
    // could not tell whether the callback did anything.
    inactivity->flag = false;
    MainViewModel::readOperationCallback();
    EXPECT_FALSE(inactivity->flag.load()) << "a read after the view model went does nothing";
}

}  // namespace
