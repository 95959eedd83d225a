/*
 * Drives the locker's mounting through scripted answers: the harness ends a mount call with a
 * chosen exit code and decides what the mount table lists. The first suite compares the recorded
 * states and callbacks with a table. The second checks that a retry gets its key from the gate,
 * and the rest cover the call's arguments and failures in preparation. Results come over the main
 * queue, so checks follow a wait or a drain.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "dispatch/MainQueue.h"
#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/testing/RuntimeHarness.h"

namespace {

using cofferix::CommonError;
using cofferix::LockerState;
using lockerstest::RuntimeHarness;
using State = LockerState;

constexpr auto U = State::unmounted;
constexpr auto Mg = State::mounting;
constexpr auto M = State::mounted;
constexpr auto Ug = State::unmounting;

struct MachineRow {
    const char* name;
    // A failed ASSERT inside a script ends only that script; the test's common checks still run
    // afterwards.
    std::function<void(RuntimeHarness&, dispatch::testing::FakeClock&)> script;
    // Holds changes only, so the unmounted state a locker starts in is not listed and each row
    // begins with mounting.
    std::vector<State> states;
    int onMounted;
    // Empty means that the completion must not be called at all, not that it is called without an
    // error.
    std::optional<CommonError::Case> completion;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the row's namespace.
// Failure messages then show the name instead of raw bytes.
void PrintTo(const MachineRow& row, std::ostream* out) {
    *out << row.name;
}

std::string point(RuntimeHarness& h) {
    return h.locker->mountedPath().toStdString();
}

// Mounts and lets the table list the volume.
void mounted(RuntimeHarness& h) {
    // The order matters: the mount call has to be running before the table lists its point, since
    // a listing counts only for a mount in progress.
    h.startMount();
    ASSERT_TRUE(h.waitForMountCall(1));
    h.tableLists(point(h));
    ASSERT_EQ(h.locker->state(), M);
}

// Counts from the harness's start, so a script waiting for a second call passes 2, not 1.
bool waitForForces(RuntimeHarness& h, std::size_t count) {
    return dispatch::testing::runMainUntil([&] { return h.fs->forceCalls() >= count; });
}

const std::vector<MachineRow>& rows() {
    // Built on first use, so it is ready whenever test registration asks for it.
    static const std::vector<MachineRow> table = {
        {"Exit0AfterTheVolumeCame",
         [](RuntimeHarness& h, auto&) {
             mounted(h);
             // The mount was already reported, so the end of the call only adds the unmounted
             // state and no completion.
             h.finish(0);
         },
         {Mg, M, U},
         1,
         std::nullopt},
        {"Exit10Twice",
         [](RuntimeHarness& h, auto&) {
             h.startMount();
             ASSERT_TRUE(h.waitForMountCall(1));
             h.finish(10);
             // Nothing in the script asks for this second call: exit 10 makes the locker retry by
             // itself. The second exit 10 gets no further retry, and only then does the completion
             // report the failure.
             ASSERT_TRUE(h.waitForMountCall(2));
             // Clearing the busy point before the retry may take one force call, but not more.
             EXPECT_EQ(h.fs->forceCalls() <= 1, true);
             h.finish(10);
         },
         {Mg, U, Mg, U},
         0,
         CommonError::Case::mountingFailed},
        {"Exit10ThenMounted",
         [](RuntimeHarness& h, auto&) {
             h.startMount();
             ASSERT_TRUE(h.waitForMountCall(1));
             h.finish(10);
             ASSERT_TRUE(h.waitForMountCall(2));
             h.tableLists(point(h));
             // The first failure stays silent because the retry succeeded: one mounted callback,
             // no completion.
             h.finish(0);
         },
         {Mg, U, Mg, M, U},
         1,
         std::nullopt},
        {"Exit12",
         [](RuntimeHarness& h, auto&) {
             h.startMount();
             ASSERT_TRUE(h.waitForMountCall(1));
             h.finish(12);
         },
         {Mg, U},
         0,
         CommonError::Case::mountingFailed},
        {"Exit19ShowsTheWindow",
         [](RuntimeHarness& h, auto&) {
             h.startMount();
             ASSERT_TRUE(h.waitForMountCall(1));
             h.finish(19);
             EXPECT_EQ(h.failures->shown, 1);
         },
         {Mg, U},
         0,
         CommonError::Case::mountingFailed},
        {"Exit19AfterAForcedUnmountShowsNoWindow",
         [](RuntimeHarness& h, auto&) {
             mounted(h);
             // The force call is now counted but does not end the running mount, so the script
             // picks the exit code itself.
             h.fs->forceEndsMount = false;
             h.locker->unmount(true);
             ASSERT_TRUE(waitForForces(h, 1));
             // The same code that opens the window in the row above; here the volume had come and
             // its end was asked for, so no window appears.
             h.finish(19);
             EXPECT_EQ(h.failures->shown, 0);
         },
         {Mg, M, Ug, U},
         1,
         std::nullopt},
        {"Exit7",
         [](RuntimeHarness& h, auto&) {
             h.startMount();
             ASSERT_TRUE(h.waitForMountCall(1));
             h.finish(7);
         },
         {Mg, U},
         0,
         CommonError::Case::mountingFailed},
        {"LateDidMountIsIgnored",
         [](RuntimeHarness& h, auto&) {
             h.startMount();
             ASSERT_TRUE(h.waitForMountCall(1));
             // Read while the mount still runs, because point() asks the locker and the listing is
             // sent only after the mount has ended.
             const std::string at = point(h);
             h.finish(0);
             h.tableLists(at);
             // Gives a late notice the chance to be handled, so that a wrong mounted state would
             // show in the recorded list.
             dispatch::testing::drainMainQueue();
         },
         {Mg, U},
         0,
         CommonError::Case::mountingFailed},
        {"ForeignDidMountIsIgnored",
         [](RuntimeHarness& h, auto&) {
             h.startMount();
             ASSERT_TRUE(h.waitForMountCall(1));
             // Two near misses: the right type at a path one character longer, then the right path
             // with another file system type. Both must match before the locker counts as mounted.
             h.tableLists(point(h) + "x");
             h.tableLists(point(h), "tmpfs");
             EXPECT_EQ(h.locker->state(), Mg);
             // Exit 0 is a failure when the volume never came, hence mountingFailed.
             h.finish(0);
         },
         {Mg, U},
         0,
         CommonError::Case::mountingFailed},
        {"RefusedSoftUnmountStaysMounted",
         [](RuntimeHarness& h, auto&) {
             mounted(h);
             // A non-zero answer is a refusal. The locker returns to mounted but keeps the wish
             // for a soft unmount, and the later answer 0 lets the same request through.
             h.fs->softAnswer = 1;
             h.locker->unmount(false);
             ASSERT_TRUE(h.waitForStates(4));
             EXPECT_TRUE(h.locker->wantsToBeSoftlyUnmounted());
             h.fs->softAnswer = 0;
             h.locker->unmount(false);
             ASSERT_TRUE(h.waitForStates(6));
         },
         {Mg, M, Ug, M, Ug, U},
         1,
         std::nullopt},
        {"ForcedWhileMountingWaitsForTheVolume",
         [](RuntimeHarness& h, auto&) {
             h.startMount();
             ASSERT_TRUE(h.waitForMountCall(1));
             h.locker->unmount(true);
             // With no volume listed yet there is nothing to detach, so the request is held until
             // the table shows the point. The mounted state is never entered, and the caller
             // therefore gets the failure completion instead of the mounted callback.
             EXPECT_EQ(h.fs->forceCalls(), 0u);
             h.tableLists(point(h));
             ASSERT_TRUE(waitForForces(h, 1));
             ASSERT_TRUE(h.waitForStates(3));
         },
         {Mg, Ug, U},
         0,
         CommonError::Case::mountingFailed},
        {"ForcedThatNeverReturnsGoesBackToMounted",
         [](RuntimeHarness& h, dispatch::testing::FakeClock& clock) {
             mounted(h);
             h.fs->forceEndsMount = false;
             h.locker->unmount(true);
             ASSERT_TRUE(waitForForces(h, 1));
             // Traced on the fake clock: the first force call comes at 0 s, the second after 5 s,
             // and after 10 s the locker gives up. The table still lists the volume, so it goes
             // back to mounted. Waiting for call 2 before the next advance keeps the two periods
             // apart.
             clock.advance(std::chrono::seconds(5));
             ASSERT_TRUE(waitForForces(h, 2));
             clock.advance(std::chrono::seconds(5));
             EXPECT_EQ(h.locker->state(), M);
         },
         {Mg, M, Ug, M},
         1,
         std::nullopt},
        {"ForcedGoneWithoutTheCallReturningEndsUnmounted",
         [](RuntimeHarness& h, dispatch::testing::FakeClock& clock) {
             mounted(h);
             h.fs->forceEndsMount = false;
             h.locker->unmount(true);
             ASSERT_TRUE(waitForForces(h, 1));
             // The table decides once the time is up: with the volume gone, the locker ends as
             // unmounted although the mount call has not returned.
             h.tableEmpty();
             clock.advance(std::chrono::seconds(5));
             // The late code changes nothing.
             h.fs->finish(0);
             // Lets the mount call really return and its result pass through the main queue;
             // otherwise the test could end before the late code had any chance to do harm.
             dispatch::testing::runMainUntil([&] { return !h.fs->mountRunning(); });
             dispatch::testing::drainMainQueue();
         },
         {Mg, M, Ug, U},
         1,
         std::nullopt},
    };
    return table;
}

class LockerMountStateMachine : public testing::TestWithParam<MachineRow> {};

TEST_P(LockerMountStateMachine, EndsEveryAttemptOnce) {
    const MachineRow& row = GetParam();
    dispatch::testing::FakeClock clock;
    // Clock and scope come before the harness, so the locker's timers are set on the fake clock
    // and the harness is destroyed while that clock is still in place.
    dispatch::testing::MainClockScope scope(clock);
    RuntimeHarness h;
    row.script(h, clock);
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(h.listener->states, row.states);
    EXPECT_EQ(h.mountedCalls, row.onMounted);
    EXPECT_EQ(h.completionCalls, row.completion ? 1 : 0);
    EXPECT_EQ(h.error, row.completion);
    // The rule behind all rows: an attempt reports exactly once, either as mounted or through the
    // completion. Exit0AfterTheVolumeCame gives 1 + 0, Exit10Twice gives 0 + 1 despite its two
    // mount calls.
    EXPECT_EQ(h.mountedCalls + h.completionCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(Scripted, LockerMountStateMachine, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<MachineRow>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // the names must be unique within the suite.
                             return std::string(info.param.name);
                         });

struct RetryRow {
    const char* name;
    // Ends the running mount so that the locker retries, and starts the retry where a person
    // starts it.
    std::function<void(RuntimeHarness&)> failAndRetry;
};

void PrintTo(const RetryRow& row, std::ostream* out) {
    *out << row.name;
}

class LockerRetryKey : public testing::TestWithParam<RetryRow> {
protected:
    // Mounts with the harness's key, locks, then lets the locker retry: the retry waits.
    void retryWhileLocked() {
        h.startMount();
        ASSERT_TRUE(h.waitForMountCall(1));
        // Locked after the first mount has its key and before it fails, so the retry finds the
        // gate closed.
        h.gate->lock();
        GetParam().failAndRetry(h);
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return h.gate->waiting() == 1; }));
        // A retry that had kept the old key would start its mount during this drain and break the
        // two counts below.
        dispatch::testing::drainMainQueue();
        EXPECT_EQ(h.fs->mountCalls(), 1u);
        EXPECT_EQ(h.keysUsed.size(), 1u);
    }

    RuntimeHarness h;
};

// No attempt and no retry keeps the secret key: the retry asks the gate, which after a lock
// serves only the next unlock's key.
TEST_P(LockerRetryKey, ARetryAfterALockMountsWithTheNextUnlocksKey) {
    retryWhileLocked();
    const CXSecretBytes next = lockerstest::newSecretKey();
    h.gate->unlock(next);
    ASSERT_TRUE(h.waitForMountCall(2));
    h.tableLists(point(h));
    EXPECT_EQ(h.locker->state(), M);
    EXPECT_EQ(h.mountedCalls, 1);
    ASSERT_EQ(h.keysUsed.size(), 2u);
    // The two texts differ, so their order shows that the first mount used the harness's key and
    // the retry only the new one.
    EXPECT_EQ(h.keysUsed[0], h.key.text());
    EXPECT_EQ(h.keysUsed[1], next.text());
}

TEST_P(LockerRetryKey, ARetryOfALockerThatLeftTheListMountsNothing) {
    bool listed = true;
    h.locker = cofferix::Locker::create(h.folder, std::nullopt, h.type, [&] {
        auto c = h.collaborators();
        // Reads the flag at the moment the locker asks, which lets the locker leave the list while
        // its retry is waiting.
        c.isListed = [&listed](const cofferix::Locker&) { return listed; };
        return c;
    }());
    h.locker->addStateListener(h.listener);
    retryWhileLocked();
    // Must change before the unlock, which releases the waiting retry.
    listed = false;
    h.gate->unlock(lockerstest::newSecretKey());
    // The gate has served the request by then; the drain after it leaves room for a wrong mount
    // call to show itself.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return h.gate->waiting() == 0; }));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(h.fs->mountCalls(), 1u);
    EXPECT_EQ(h.keysUsed.size(), 1u);
    EXPECT_EQ(h.error, CommonError::Case::mountingFailed);
    EXPECT_EQ(h.mountedCalls, 0);
    EXPECT_EQ(h.locker->state(), U);
}

INSTANTIATE_TEST_SUITE_P(Retries, LockerRetryKey,
                         testing::Values(RetryRow{"TheFailureWindowsRetry",
                                                  [](RuntimeHarness& h) {
                                                      h.finish(19);
                                                      ASSERT_EQ(h.failures->shown, 1);
                                                      h.failures->retry();
                                                  }},
                                         RetryRow{"TheRetryAfterABusyMountPoint",
                                                  [](RuntimeHarness& h) {
                                                      h.finish(10);
                                                      // Nobody presses a button in this case: the retry
                                                      // follows by itself once the force call has been
                                                      // made on the busy point.
                                                      ASSERT_TRUE(waitForForces(h, 1));
                                                  }}),
                         [](const testing::TestParamInfo<RetryRow>& info) {
                             return std::string(info.param.name);
                         });

TEST(LockerMountCalls, PassTheArgumentsInTheirFormsAndThePointLivesOnlyForTheMount) {
    RuntimeHarness h(cofferix::LockerType::cloud);
    h.startMount();
    ASSERT_TRUE(h.waitForMountCall(1));
    const cofferix::LockerMountArguments arguments = h.fs->lastArguments();
    EXPECT_EQ(arguments.cipherdir, h.folder.toLocalFile().toStdString() + "/encrypted");
    EXPECT_EQ(arguments.mountpoint, point(h));
    // For a root "/r" and the uuid "ab" this gives "/r/.0ab.locker"; the leading dot hides the
    // folder.
    EXPECT_EQ(arguments.mountpoint, h.root + "/.0" + h.uuid.toStdString() + ".locker");
    EXPECT_EQ(arguments.volIconLocation, "");
    EXPECT_EQ(arguments.volumeName, h.uuid.toStdString());
    EXPECT_FALSE(arguments.readOnly);
    EXPECT_EQ(arguments.configVersion, 1);
    EXPECT_EQ(arguments.fsBundlePath, "/usr/lib/cofferix");
    EXPECT_TRUE(arguments.cloudLocker);
    EXPECT_EQ(h.fs->lastKeySize(), 32u);
    // Made 0700 before the call, closed to writes once the volume lies over it.
    struct stat info {};
    ASSERT_EQ(::lstat(arguments.mountpoint.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The harness only lists the volume and mounts nothing, so lstat still sees the folder itself
    // and its changed mode.
    h.tableLists(arguments.mountpoint);
    ASSERT_EQ(::lstat(arguments.mountpoint.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0500u);
    // A signing key in neither alphabet: no database, still mounted.
    EXPECT_EQ(h.locker->state(), LockerState::mounted);
    EXPECT_FALSE(h.locker->objectStoreHelper());
    h.finish(0);
    EXPECT_FALSE(std::filesystem::exists(arguments.mountpoint));
}

struct PreparationRow {
    const char* name;
    std::int32_t cryptoVersion;
    std::string volumeKey;
    bool fuse;
    std::string mounter;
    std::optional<CommonError::Case> error;
    // 0 means that the preparation failed and the file system was never asked; 1 means that the
    // failure came from the call.
    std::size_t calls;
};

void PrintTo(const PreparationRow& row, std::ostream* out) {
    *out << row.name;
}

class LockerMountPreparation : public testing::TestWithParam<PreparationRow> {};

TEST_P(LockerMountPreparation, FailsBeforeOrThroughTheCall) {
    const PreparationRow& row = GetParam();
    RuntimeHarness h(cofferix::LockerType::local, row.cryptoVersion, row.volumeKey);
    // Set before collaborators() is called below; the locker is then made anew so that it works
    // with this row's values.
    h.fuseAvailable = row.fuse;
    h.locker = cofferix::Locker::create(h.folder, std::nullopt, h.type, [&] {
        auto c = h.collaborators();
        c.mounterFolder = row.mounter;
        return c;
    }());
    h.locker->addStateListener(h.listener);
    h.startMount();
    if (row.calls > 0) {
        ASSERT_TRUE(h.waitForMountCall(1));
        // The item's crypto version goes to the file system, which alone refuses it.
        EXPECT_EQ(h.fs->lastArguments().configVersion, row.cryptoVersion);
        // Version 1 would end with 0 and another version with 8. In the table only the version 2
        // row gets this far.
        h.finish(row.cryptoVersion == 1 ? 0 : 8);
    }
    // The result is not checked here: if no completion comes, the count of 1 below fails.
    dispatch::testing::runMainUntil([&] { return h.completionCalls > 0; });
    EXPECT_EQ(h.fs->mountCalls(), row.calls);
    EXPECT_EQ(h.error, row.error);
    EXPECT_EQ(h.completionCalls, 1);
    EXPECT_EQ(h.locker->state(), LockerState::unmounted);
    // Only missing FUSE opens the failure window; a missing mounter or a bad key is reported
    // through the completion alone.
    EXPECT_EQ(h.failures->shown, row.fuse ? 0 : 1);
}

// The two bad keys fail at different steps: "***" cannot be decoded, while the other decodes
// cleanly to 16 bytes and is refused afterwards, which gives a different error.
INSTANTIATE_TEST_SUITE_P(
    Rows, LockerMountPreparation,
    testing::Values(
        PreparationRow{"CryptoVersion2IsExit8", 2, "", true, "/m",
                       CommonError::Case::mountingFailed, 1},
        PreparationRow{"VolumeKeyNotBase64", 1, "***", true, "/m",
                       CommonError::Case::convertToBinFailed, 0},
        PreparationRow{"VolumeKeyOf16Bytes", 1, QByteArray(16, 'k').toBase64().toStdString(), true,
                       "/m", CommonError::Case::mountingFailed, 0},
        PreparationRow{"NoFuse", 1, "", false, "/m", CommonError::Case::mountingFailed, 0},
        PreparationRow{"NoMounter", 1, "", true, "", CommonError::Case::mountingFailed, 0}),
    [](const testing::TestParamInfo<PreparationRow>& info) {
        return std::string(info.param.name);
    });

}  // namespace
