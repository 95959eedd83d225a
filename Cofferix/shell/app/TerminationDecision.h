#pragma once

namespace cofferix {

// How the application runs: with its main window, or only as the tray icon.
enum class AppMode { Window, Tray };

// The answer to one quit request. `ask`: the user confirms (now) or cancels (cancel).
enum class TerminationAnswer { now, cancel, ask };

// Everything the quit decision looks at, read at the moment of the request.
struct TerminationInputs {
    bool isPoweringOff = false;
    bool updateSessionInProgress = false;
    bool forceQuit = false;
    int mountingLockers = 0;
    bool fileSystemAvailable = false;
    AppMode mode = AppMode::Window;
    bool trayAppRequestsToTerminate = false;
    // One of the user's lockers, first in list order, is syncing.
    bool hasSyncingLocker = false;
    bool signedIn = false;
    bool userStartedMigrationFlow = false;
    // The user chose Quit (the menu, its shortcut or the tray's item) for this request: it ends
    // the process from either mode. Closing the window is not a quit.
    bool quitChosen = false;
};

struct TerminationDecision {
    TerminationAnswer answer = TerminationAnswer::cancel;
    // The cancelled request moves the application from its window into the tray.
    bool moveIntoTray = false;

    bool operator==(const TerminationDecision&) const = default;
};

// The first rule that applies decides; no side effects.
TerminationDecision decideTermination(const TerminationInputs& inputs);

}  // namespace cofferix
