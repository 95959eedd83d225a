#include <gtest/gtest.h>

#include <functional>

#include "InactivityHarness.h"
#include "shell/inactivity/OSSystemService.h"

namespace inactivitytest {
namespace {

using cofferix::InactivityService;
namespace keys = cofferix::defaultsKeys;

struct CountdownCase {
    const char* name;
    // Settings written before the service exists.
    std::function<void(cofferix::PersistentStorage&)> before;
    std::function<void(Harness&, InactivityService&)> script;
    int expectedLocks;
};

void PrintTo(const CountdownCase& row, std::ostream* out) {
    *out << row.name;
}

class Countdown : public testing::TestWithParam<CountdownCase> {};

TEST_P(Countdown, LocksWhenItShould) {
    const CountdownCase& row = GetParam();
    Harness harness;
    if (row.before) {
        row.before(*harness.settings);
    }
    auto service = harness.makeService();
    row.script(harness, *service);
    EXPECT_EQ(harness.locker.locks, row.expectedLocks);
}

const auto noPreferenceWritten = [](cofferix::PersistentStorage&) {};

INSTANTIATE_TEST_SUITE_P(
    Table, Countdown,
    testing::Values(
        CountdownCase{"first_start_without_preference_locks_after_15_minutes", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          EXPECT_EQ(h.settings->get(keys::autolockTime), 900.0);
                          s.startAutolockTimer();
                          h.advance(899);
                          EXPECT_EQ(h.locker.locks, 0);
                          h.advance(1);
                      },
                      1},
        CountdownCase{"preference_false_and_no_time_never_counts",
                      [](cofferix::PersistentStorage& settings) {
                          settings.set(keys::shouldUseAutolockTime, false);
                      },
                      [](Harness& h, InactivityService& s) {
                          EXPECT_FALSE(h.settings->get(keys::autolockTime).has_value());
                          s.startAutolockTimer();
                          s.inputOutputOperationPerformed() = true;
                          h.advance(20);
                          s.restartAutolockTimer();
                          h.events->woke();
                          h.advance(100000);
                      },
                      0},
        CountdownCase{"preference_true_and_no_time_never_counts",
                      [](cofferix::PersistentStorage& settings) {
                          settings.set(keys::shouldUseAutolockTime, true);
                      },
                      [](Harness& h, InactivityService& s) {
                          s.startAutolockTimer();
                          h.advance(100000);
                      },
                      0},
        CountdownCase{"activity_every_9_seconds_postpones_the_lock", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          s.startAutolockTimer();
                          for (int i = 0; i < 300; ++i) {
                              s.inputOutputOperationPerformed() = true;
                              h.advance(9);
                          }
                          EXPECT_EQ(h.locker.locks, 0);
                          h.advance(910);
                      },
                      1},
        CountdownCase{"countdown_ending_during_a_sync_locks_when_it_stops", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          h.sync->syncing = true;
                          s.startAutolockTimer();
                          h.advance(900);
                          s.inputOutputOperationPerformed() = true;
                          h.advance(30);
                          EXPECT_EQ(h.locker.locks, 0);
                          h.sync->setSyncing(false);
                          // One lock only: a later stop of another sync adds none.
                          h.sync->setSyncing(false);
                      },
                      1},
        CountdownCase{"sleep_during_a_sync_locks_at_once", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          h.sync->syncing = true;
                          s.startAutolockTimer();
                          h.events->aboutToSleep();
                      },
                      1},
        CountdownCase{"sleep_while_signed_out_does_nothing", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          h.signedIn = false;
                          s.startAutolockTimer();
                          h.events->aboutToSleep();
                          h.advance(1000);
                          EXPECT_FALSE(h.events->held);
                      },
                      0},
        CountdownCase{"wake_after_a_logout_does_nothing", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          s.startAutolockTimer();
                          s.clearAutolockTimer();
                          h.events->woke();
                          s.inputOutputOperationPerformed() = true;
                          h.advance(2000);
                          EXPECT_FALSE(s.hasAutolockTimer());
                      },
                      0},
        CountdownCase{"the_logout_clears_the_timer", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          s.startAutolockTimer();
                          h.advance(800);
                          s.clearAutolockTimer();
                          h.advance(2000);
                          EXPECT_FALSE(h.events->held);
                      },
                      0},
        CountdownCase{"wake_restarts_the_countdown", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          s.startAutolockTimer();
                          h.advance(800);
                          h.events->woke();
                          h.advance(800);
                          EXPECT_EQ(h.locker.locks, 0);
                          h.advance(100);
                      },
                      1},
        CountdownCase{"a_spent_countdown_restarts_with_activity", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          s.startAutolockTimer();
                          h.advance(900);
                          s.inputOutputOperationPerformed() = true;
                          h.advance(10);
                          h.advance(900);
                      },
                      2},
        CountdownCase{"signed_out_when_it_ends_does_nothing", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          s.startAutolockTimer();
                          h.signedIn = false;
                          h.advance(1000);
                      },
                      0},
        CountdownCase{"sleep_delay_ends_with_the_lock", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          s.startAutolockTimer();
                          EXPECT_TRUE(h.events->held);
                          h.events->aboutToSleep();
                          EXPECT_TRUE(h.events->held);
                          h.locker.finishLocks();
                          EXPECT_FALSE(h.events->held);
                          h.events->woke();
                          EXPECT_TRUE(h.events->held);
                      },
                      1},
        CountdownCase{"sleep_delay_ends_after_4_seconds_without_the_lock", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          s.startAutolockTimer();
                          h.events->aboutToSleep();
                          h.advance(3.9);
                          EXPECT_TRUE(h.events->held);
                          h.advance(0.2);
                          EXPECT_FALSE(h.events->held);
                          // The lock's late end releases nothing that was taken since.
                          h.events->woke();
                          h.locker.finishLocks();
                          EXPECT_TRUE(h.events->held);
                      },
                      1}),
    [](const testing::TestParamInfo<CountdownCase>& info) { return std::string(info.param.name); });

struct ScreenLockCase {
    const char* name;
    bool signedIn;
    bool withDelegate;
    int expectedLocks;
};

void PrintTo(const ScreenLockCase& row, std::ostream* out) {
    *out << row.name;
}

class ScreenLock : public testing::TestWithParam<ScreenLockCase> {};

TEST_P(ScreenLock, LocksOnlyASignedInUser) {
    const ScreenLockCase& row = GetParam();
    Harness harness;
    harness.signedIn = row.signedIn;
    harness.sync->syncing = true;
    cofferix::OSSystemService service(harness.events, [&] { return harness.signedIn; });
    service.setAppLockingDelegate(row.withDelegate ? &harness.locker : nullptr);
    service.startObserving();
    service.startObserving();
    harness.events->screenLocked();
    EXPECT_EQ(harness.locker.locks, row.expectedLocks);
}

INSTANTIATE_TEST_SUITE_P(Table, ScreenLock,
                         testing::Values(ScreenLockCase{"signed_in_while_syncing", true, true, 1},
                                         ScreenLockCase{"signed_out", false, true, 0},
                                         ScreenLockCase{"no_delegate", true, false, 0}),
                         [](const testing::TestParamInfo<ScreenLockCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace inactivitytest
