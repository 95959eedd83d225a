/*
 * Checks decideTermination against a table of cases, each giving the inputs and the one expected
 * decision. A single parameterised test runs once per row, so a new rule needs only a new row.
 */
#include <gtest/gtest.h>

#include "shell/app/TerminationDecision.h"

namespace cofferix {
namespace {

// The name also becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
struct Case {
    const char* name;
    TerminationInputs inputs;
    TerminationDecision expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

constexpr TerminationDecision kNow{TerminationAnswer::now, false};
constexpr TerminationDecision kCancel{TerminationAnswer::cancel, false};
constexpr TerminationDecision kAsk{TerminationAnswer::ask, false};
// The request to end is refused as in kCancel, but the second field is true: the program moves
// into the tray and goes on running.
constexpr TerminationDecision kIntoTray{TerminationAnswer::cancel, true};

// Rows without this helper keep the default mode, which is the window. The argument is a copy, so
// a row can be written in place.
TerminationInputs tray(TerminationInputs in) {
    in.mode = AppMode::Tray;
    return in;
}

class TerminationDecisionTest : public ::testing::TestWithParam<Case> {};

TEST_P(TerminationDecisionTest, AnswersByTheFirstRuleThatApplies) {
    EXPECT_EQ(decideTermination(GetParam().inputs), GetParam().expected);
}

// Rows that set several inputs fix which rule wins. In the tray, with a requested quit, one
// mounting locker, the file system available, syncing and signed in, the answer is cancel. Without
// the mounting locker it is ask, and without the sign-in as well it is now. Powering off gives now
// even with all of these set. Designated initialisers must follow the order of the fields in
// TerminationInputs.
const Case kCases[] = {
    {"WindowModeMovesIntoTheTray", {}, kIntoTray},
    {"WindowModeWhileSyncingAndSignedInStillMovesIntoTheTray",
     {.hasSyncingLocker = true, .signedIn = true},
     kIntoTray},
    {"WindowModeAfterMigrationStartedEnds", {.userStartedMigrationFlow = true}, kNow},
    {"PoweringOffEndsFromTheWindow", {.isPoweringOff = true}, kNow},
    {"PoweringOffEndsFromTheTrayWhileMountingAndSyncing",
     tray({.isPoweringOff = true,
           .mountingLockers = 1,
           .fileSystemAvailable = true,
           .hasSyncingLocker = true,
           .signedIn = true}),
     kNow},
    {"UpdateSessionEnds", tray({.updateSessionInProgress = true}), kNow},
    {"ForceQuitEnds", {.forceQuit = true}, kNow},
    {"ForceQuitEndsFromTheTray", tray({.forceQuit = true, .hasSyncingLocker = true}), kNow},
    {"TrayQuitOfAnotherOriginIsCancelled", tray({}), kCancel},
    {"TrayQuitFromThePopoverEnds", tray({.trayAppRequestsToTerminate = true}), kNow},
    {"TrayQuitWhileSyncingAndSignedInAsks",
     tray({.trayAppRequestsToTerminate = true, .hasSyncingLocker = true, .signedIn = true}), kAsk},
    {"TrayQuitWhileSyncingSignedOutEnds",
     tray({.trayAppRequestsToTerminate = true, .hasSyncingLocker = true}), kNow},
    {"TrayQuitWhileMountingWithTheFileSystemIsCancelledWithoutAsking",
     tray({.mountingLockers = 1,
           .fileSystemAvailable = true,
           .trayAppRequestsToTerminate = true,
           .hasSyncingLocker = true,
           .signedIn = true}),
     kCancel},
    {"TrayQuitWhileMountingWithoutTheFileSystemEnds",
     tray({.mountingLockers = 2, .trayAppRequestsToTerminate = true}), kNow},
    {"SyncingOtherOriginSignedInIsCancelled", tray({.hasSyncingLocker = true, .signedIn = true}),
     kCancel},
    // Closing the window after a cancelled tray quit still only moves into the tray.
    {"WindowClosedWithTheTrayFlagSetMovesIntoTheTray",
     {.trayAppRequestsToTerminate = true},
     kIntoTray},
    {"PopoverSecondRequestInTrayMode", tray({.trayAppRequestsToTerminate = true}), kNow},
    // Quit chosen from the menu, its shortcut or the tray's item ends from either mode, with the
    // tray's rules.
    {"QuitChosenInWindowModeEnds", {.quitChosen = true}, kNow},
    {"QuitChosenInTrayModeEnds", tray({.quitChosen = true}), kNow},
    {"QuitChosenInWindowModeWhileSyncingAndSignedInAsks",
     {.hasSyncingLocker = true, .signedIn = true, .quitChosen = true},
     kAsk},
    {"QuitChosenInWindowModeWhileSyncingSignedOutEnds",
     {.hasSyncingLocker = true, .quitChosen = true},
     kNow},
    {"QuitChosenWhileMountingWithTheFileSystemIsCancelledWithoutAsking",
     {.mountingLockers = 1,
      .fileSystemAvailable = true,
      .hasSyncingLocker = true,
      .signedIn = true,
      .quitChosen = true},
     kCancel},
    {"QuitChosenAfterMigrationStartedEndsWithoutAsking",
     {.hasSyncingLocker = true,
      .signedIn = true,
      .userStartedMigrationFlow = true,
      .quitChosen = true},
     kNow},
    // The flag is never cleared: after a cancelled confirmation any later request counts as the
    // popover's.
    {"FlagLeftSetAfterCancelledConfirmationAsksAgain",
     tray({.trayAppRequestsToTerminate = true, .hasSyncingLocker = true, .signedIn = true}), kAsk},
    {"FlagLeftSetEndsOnceNothingSyncs",
     tray({.trayAppRequestsToTerminate = true, .signedIn = true}), kNow},
};

// The last argument names each run after its row, so a failure shows the rule and not just an
// index.
INSTANTIATE_TEST_SUITE_P(Rules, TerminationDecisionTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cofferix
