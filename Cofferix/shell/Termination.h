#pragma once

#include <atomic>

namespace cofferix {

// Set right before a quit that must not ask the user anything; never cleared.
inline std::atomic<bool> forceQuit{false};
// The same flag under the name the lockers' shutdown uses.
inline std::atomic<bool>& terminateNowFlag = forceQuit;

// Who asks the application to end.
enum class TerminationOrigin {
    lastWindowClosed,
    mainMenu,
    trayPopover,
    forceUpdate,
    environmentSwitch,
    migration
};

// Every quit goes through here. GUI thread.
void requestTermination(TerminationOrigin origin);

}  // namespace cofferix
