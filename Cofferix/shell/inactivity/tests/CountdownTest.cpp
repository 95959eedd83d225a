/*
 * Runs the inactivity and screen lock services against the harness's settings, session events,
 * sync state and locker, and counts the locks they ask for. Three tables drive it: scripts of
 * events along a countdown, stored autolock times read from a settings file, and screen locks.
 * Time passes only through the harness's advance(), given in seconds, so the numbers in the rows
 * are exact distances from a start or restart. Settings must be in place before makeService(),
 * because the service's constructor may write the default time.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <optional>

#include "InactivityHarness.h"
#include "VexoLogger/Logger.h"
#include "shell/inactivity/OSSystemService.h"

namespace inactivitytest {
namespace {

using cofferix::InactivityService;
namespace keys = cofferix::defaultsKeys;

// One scripted run: the settings it starts from, the events it plays, and the locks counted once
// the script is over. Checks along the way stand in the script itself.
struct CountdownCase {
    const char* name;
    // Settings written before the service exists.
    std::function<void(cofferix::PersistentStorage&)> before;
    std::function<void(Harness&, InactivityService&)> script;
    int expectedLocks;
};

// GoogleTest finds this by argument lookup and shows the row's name in a failure instead of its
// raw bytes.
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
    // Made only now, because the constructor looks at the stored preference to decide whether to
    // write the default time.
    auto service = harness.makeService();
    row.script(harness, *service);
    EXPECT_EQ(harness.locker.locks, row.expectedLocks);
}

// Leaves the settings untouched, so the constructor stores the default of 900 seconds that these
// rows count with.
const auto noPreferenceWritten = [](cofferix::PersistentStorage&) {};

INSTANTIATE_TEST_SUITE_P(
    Table, Countdown,
    testing::Values(
        CountdownCase{"first_start_without_preference_locks_after_15_minutes", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          EXPECT_EQ(h.settings->get(keys::autolockTime), 900.0);
                          s.startAutolockTimer();
                          // The activity checks run too, every 10 seconds, but find the flag
                          // unset, so the lock comes at 900 exactly.
                          h.advance(899);
                          EXPECT_EQ(h.locker.locks, 0);
                          h.advance(1);
                      },
                      1},
        CountdownCase{"preference_false_and_no_time_never_counts",
                      [](cofferix::PersistentStorage& settings) {
                          // A written preference, even false, keeps the constructor from storing
                          // the default time.
                          settings.set(keys::shouldUseAutolockTime, false);
                      },
                      [](Harness& h, InactivityService& s) {
                          EXPECT_FALSE(h.settings->get(keys::autolockTime).has_value());
                          s.startAutolockTimer();
                          // Activity, an explicit restart and a wake are tried in turn. Each goes
                          // through restartAutolockTimer(), which needs an existing timer, and
                          // without a stored time the start made none.
                          s.inputOutputOperationPerformed() = true;
                          h.advance(20);
                          s.restartAutolockTimer();
                          h.events->woke();
                          // Far beyond the longest countdown of 10800 seconds.
                          h.advance(100000);
                      },
                      0},
        CountdownCase{"preference_true_and_no_time_never_counts",
                      [](cofferix::PersistentStorage& settings) {
                          // The constructor asks only whether the preference is present, so true
                          // without a time has the same outcome as false.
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
                          // Activity falls at 0, 9, 18 and so on up to 2691 seconds. Any 10
                          // seconds between two checks hold at least one of these, so each check
                          // restarts the countdown, over 2700 seconds in all.
                          for (int i = 0; i < 300; ++i) {
                              s.inputOutputOperationPerformed() = true;
                              h.advance(9);
                          }
                          EXPECT_EQ(h.locker.locks, 0);
                          // Up to 10 seconds until a check takes the last activity, then the full
                          // 900.
                          h.advance(910);
                      },
                      1},
        CountdownCase{"countdown_ending_during_a_sync_locks_when_it_stops", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          h.sync->syncing = true;
                          s.startAutolockTimer();
                          // The countdown ends here, but the sync turns the lock into a pending
                          // one.
                          h.advance(900);
                          // The check at 910 restarts the countdown, which would end at 1810. The
                          // pending lock must survive that restart, since the sync stops at 930
                          // and the lock is expected then.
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
                          // The sleep path does not ask about syncing, so the lock is requested
                          // within this emit.
                          h.events->aboutToSleep();
                      },
                      1},
        CountdownCase{"sleep_while_signed_out_does_nothing", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          h.signedIn = false;
                          s.startAutolockTimer();
                          h.events->aboutToSleep();
                          // The countdown does start while signed out and ends at 900 within this
                          // span; the sign-in check at its end refuses the lock.
                          h.advance(1000);
                          EXPECT_FALSE(h.events->held);
                      },
                      0},
        CountdownCase{"wake_after_a_logout_does_nothing", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          s.startAutolockTimer();
                          s.clearAutolockTimer();
                          // Both the wake and the activity below ask for a restart, which does
                          // nothing once the timer is cleared.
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
                          // Cleared 100 seconds before its end. The same call gives up the sleep
                          // delay, which is checked below.
                          s.clearAutolockTimer();
                          h.advance(2000);
                          EXPECT_FALSE(h.events->held);
                      },
                      0},
        CountdownCase{"wake_restarts_the_countdown", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          s.startAutolockTimer();
                          h.advance(800);
                          // The wake at 800 moves the end from 900 to 1700, so at 1600 there is
                          // still no lock.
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
                          // The timer is spent but still exists, so the check at 910 starts it
                          // again and the second lock comes at 1810.
                          s.inputOutputOperationPerformed() = true;
                          h.advance(10);
                          h.advance(900);
                      },
                      2},
        CountdownCase{"signed_out_when_it_ends_does_nothing", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          s.startAutolockTimer();
                          // The delay was taken and the countdown begun while signed in; what
                          // counts for the lock is the state when the countdown ends.
                          h.signedIn = false;
                          h.advance(1000);
                      },
                      0},
        CountdownCase{"sleep_delay_ends_with_the_lock", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          s.startAutolockTimer();
                          EXPECT_TRUE(h.events->held);
                          h.events->aboutToSleep();
                          // The lock has been asked for but not finished, so the system must still
                          // wait.
                          EXPECT_TRUE(h.events->held);
                          h.locker.finishLocks();
                          EXPECT_FALSE(h.events->held);
                          // A wake takes the delay again for the next sleep.
                          h.events->woke();
                          EXPECT_TRUE(h.events->held);
                      },
                      1},
        CountdownCase{"sleep_delay_ends_after_4_seconds_without_the_lock", noPreferenceWritten,
                      [](Harness& h, InactivityService& s) {
                          s.startAutolockTimer();
                          h.events->aboutToSleep();
                          // Just short of the bound of 4 seconds; the next step ends at 4.1, past
                          // it.
                          h.advance(3.9);
                          EXPECT_TRUE(h.events->held);
                          h.advance(0.2);
                          EXPECT_FALSE(h.events->held);
                          // The lock's late end releases nothing that was taken since.
                          h.events->woke();
                          // The unfinished lock belongs to sleep generation 1, and the bound has
                          // since raised it to 2, so the delay taken at the wake stays held.
                          h.locker.finishLocks();
                          EXPECT_TRUE(h.events->held);
                      },
                      1}),
    [](const testing::TestParamInfo<CountdownCase>& info) { return std::string(info.param.name); });

// What a stored autolock time becomes, whatever the settings file holds: a number counts from
// within the preferences' range (1 minute to 3 hours), anything else is no countdown.
struct StoredTimeCase {
    const char* name;
    std::function<void(Harness&)> store;
    // Seconds from the start to the lock; none: no countdown at all.
    std::optional<double> locksAfter;
};

void PrintTo(const StoredTimeCase& row, std::ostream* out) {
    *out << row.name;
}

// The settings file of an earlier run, with the preference written and the time as the entry
// `entry` (JSON text; none: no time).
std::function<void(Harness&)> fileWith(std::optional<std::string> entry) {
    // The entry is captured by value, as the returned function runs after fileWith() has returned.
    return [entry](Harness& h) {
        QFile file(h.folder.filePath(QStringLiteral("settings.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // With the preference present the constructor writes no default, so the time under test is
        // the one in the file.
        std::string text = R"({"shouldUseAutolockTimeInterval": {"type": "bool", "value": true})";
        if (entry) {
            text += R"(, "autolockTimeInterval": )" + *entry;
        }
        file.write(QByteArray::fromStdString(text + "}"));
        // Closed before the storage is built, so that the whole text is on disk when it is read.
        file.close();
        // Replaces the harness's settings, so this has to run before makeService().
        h.settings = std::make_shared<cofferix::PersistentStorage>(
            cofferix::SettingsFile(h.folder.path(), vexo::appLogger()), vexo::appLogger());
        // Shows that the file was read at all, so an absent time below is due to its entry.
        ASSERT_TRUE(h.settings->get(keys::shouldUseAutolockTime).has_value());
    };
}

// Takes the number as JSON text, which lets a row pass null or 1e300 as written: "90.5" gives
// {"type": "double", "value": 90.5}.
std::function<void(Harness&)> doubleEntry(const std::string& number) {
    return fileWith(R"({"type": "double", "value": )" + number + "}");
}

class StoredTime : public testing::TestWithParam<StoredTimeCase> {};

TEST_P(StoredTime, CountsWithinTheRangeOrNotAtAll) {
    const StoredTimeCase& row = GetParam();
    Harness harness;
    row.store(harness);
    auto service = harness.makeService();
    service->startAutolockTimer();
    if (!row.locksAfter) {
        EXPECT_FALSE(service->hasAutolockTimer());
        // Four hours, longer than the upper bound of three, so even a countdown clamped to the
        // maximum would have shown itself.
        harness.advance(4 * 60 * 60);
        EXPECT_EQ(harness.locker.locks, 0);
        return;
    }
    // Checks both sides of the end: for 90.5 there is no lock at 90 and one at 90.5.
    harness.advance(*row.locksAfter - 0.5);
    EXPECT_EQ(harness.locker.locks, 0);
    harness.advance(0.5);
    EXPECT_EQ(harness.locker.locks, 1);
}

// Numbers below 60 count as 60 and those above 10800 as 10800, whether stored as int or double.
// Text, a Boolean, null and a number outside an entry give no countdown; the bare 900 shows that
// even a sensible value needs the entry's form.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredTime,
    testing::Values(
        StoredTimeCase{"absent", fileWith(std::nullopt), std::nullopt},
        StoredTimeCase{"negative", doubleEntry("-5"), 60},
        StoredTimeCase{"negative_whole_number", fileWith(R"({"type": "int", "value": -5})"), 60},
        StoredTimeCase{"hugely_negative", doubleEntry("-1e300"), 60},
        StoredTimeCase{"zero", fileWith(R"({"type": "int", "value": 0})"), 60},
        StoredTimeCase{"under_a_minute", doubleEntry("0.5"), 60},
        StoredTimeCase{"a_minute", doubleEntry("60"), 60},
        StoredTimeCase{"a_fraction_within", doubleEntry("90.5"), 90.5},
        StoredTimeCase{"three_hours", doubleEntry("10800"), 10800},
        StoredTimeCase{"over_three_hours", doubleEntry("10801"), 10800},
        StoredTimeCase{"huge", doubleEntry("1e300"), 10800},
        StoredTimeCase{"huge_whole_number",
                       fileWith(R"({"type": "int", "value": "9223372036854775807"})"), 10800},
        StoredTimeCase{"text", fileWith(R"({"type": "text", "value": "900"})"), std::nullopt},
        StoredTimeCase{"boolean", fileWith(R"({"type": "bool", "value": true})"), std::nullopt},
        StoredTimeCase{"no_value", doubleEntry("null"), std::nullopt},
        StoredTimeCase{"a_bare_number_is_no_entry", fileWith("900"), std::nullopt}),
    [](const testing::TestParamInfo<StoredTimeCase>& info) {
        // Becomes part of the test's name, so row names must be unique and use only letters,
        // digits and underscores.
        return std::string(info.param.name);
    });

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
    // A screen lock must not wait for a sync, unlike the end of a countdown.
    harness.sync->syncing = true;
    cofferix::OSSystemService service(harness.events, [&] { return harness.signedIn; });
    service.setAppLockingDelegate(row.withDelegate ? &harness.locker : nullptr);
    service.startObserving();
    // Observing twice must leave one connection; with two, the signed-in row would count 2 locks
    // instead of 1.
    service.startObserving();
    harness.events->screenLocked();
    EXPECT_EQ(harness.locker.locks, row.expectedLocks);
}

// The second and third rows each take one condition away from the first: the signed-in user, then
// the delegate.
INSTANTIATE_TEST_SUITE_P(Table, ScreenLock,
                         testing::Values(ScreenLockCase{"signed_in_while_syncing", true, true, 1},
                                         ScreenLockCase{"signed_out", false, true, 0},
                                         ScreenLockCase{"no_delegate", true, false, 0}),
                         [](const testing::TestParamInfo<ScreenLockCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace inactivitytest
