/*
 * Checks how `aggregateSyncState` reduces the network flag and the lockers' types and states to
 * one state. Without a network the result is offline whatever the lockers report. Otherwise a
 * syncing cloud locker comes first, then a failed or read-only one, and everything else in the
 * table, local lockers included, gives synced.
 */
#include <gtest/gtest.h>

#include "lockers/list/AggregateSyncState.h"

namespace lockerstest {
namespace {

using cofferix::aggregateSyncState;
using cofferix::LockerType;
using State = cofferix::SyncState::Case;
using Entry = std::pair<LockerType, std::optional<cofferix::SyncState>>;

struct Row {
    const char* name;
    bool network;
    std::vector<Entry> lockers;
    cofferix::SyncState expected;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in failure
    // messages instead of its bytes.
    friend void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }
};

class AggregateSyncState : public ::testing::TestWithParam<Row> {};

TEST_P(AggregateSyncState, FoldsTheCloudLockersIntoOneState) {
    EXPECT_EQ(aggregateSyncState(GetParam().network, GetParam().lockers), GetParam().expected);
}

const Entry cloudSyncing{LockerType::cloud, State::syncing};
const Entry cloudFailed{LockerType::cloud, State::failed};

// Row names become part of the test names, so they must be unique and made of letters and digits.
// "syncingWinsOverFailed" lists the failed locker first, which shows that rank decides, not
// position.
INSTANTIATE_TEST_SUITE_P(
    Rows, AggregateSyncState,
    ::testing::Values(
        Row{"noNetworkWinsOverSyncing", false, {cloudSyncing, cloudFailed}, State::offline},
        Row{"syncingWinsOverFailed", true, {cloudFailed, cloudSyncing}, State::syncing},
        Row{"readOnlyIsFailed", true, {{LockerType::cloud, State::readOnlyMode}}, State::failed},
        Row{"localFailuresDoNotCount",
            true,
            {{LockerType::local, State::failed}, {LockerType::local, State::syncing}},
            State::synced},
        Row{"noLockers", true, {}, State::synced},
        Row{"noStateYet", true, {{LockerType::cloud, std::nullopt}}, State::synced},
        Row{"pendingIsSynced", true, {{LockerType::cloud, State::pending}}, State::synced},
        Row{"offloadedIsSynced", true, {{LockerType::cloud, State::offloaded}}, State::synced},
        Row{"oneLockerOfflineIsSynced",
            true,
            {{LockerType::cloud, State::offline}},
            State::synced}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lockerstest
