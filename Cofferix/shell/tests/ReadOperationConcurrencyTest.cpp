#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ShellFakes.h"
#include "shell/MainViewModel.h"

namespace {

using namespace cofferix;
using namespace cofferix::testing;

// File-system threads call the callback while the GUI thread keeps changing the lockers' sync
// state: the callback reads only atomics, so the sanitizer sees no race.
TEST(ReadCallbackConcurrency, WorkersReadWhileTheGuiThreadFlipsTheState) {
    auto inactivity = std::make_shared<FakeInactivityService>();
    auto lockers = std::make_shared<FakeLockers>();
    lockers->lockers = {{LockerStatus::Mount::mounted, LockerStatus::Sync::synced}};
    MainViewModel viewModel({std::make_shared<FakeAccountState>(), inactivity, lockers});
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                MainViewModel::readOperationCallback();
            }
        });
    }
    for (int flip = 0; flip < 20000; ++flip) {
        lockers->lockers[0].sync =
            flip % 2 ? LockerStatus::Sync::syncing : LockerStatus::Sync::synced;
        viewModel.lockerStatesChanged();
        inactivity->flag.store(false);
    }
    stop = true;
    for (std::thread& worker : workers) {
        worker.join();
    }
    lockers->lockers[0].sync = LockerStatus::Sync::synced;
    viewModel.lockerStatesChanged();
    MainViewModel::readOperationCallback();
    EXPECT_TRUE(inactivity->flag.load());
}

}  // namespace
