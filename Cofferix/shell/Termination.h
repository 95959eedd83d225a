#pragma once

#include <atomic>
#include <functional>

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
    migration,
    // A signal, or the session shutting down: the power-off path.
    powerOff
};

// Every quit goes through here. GUI thread.
void requestTermination(TerminationOrigin origin);

// Who decides: the application delegate, once it runs. Until then a request ends the main loop.
void setTerminationHandler(std::function<void(TerminationOrigin)> handler);

}  // namespace cofferix
