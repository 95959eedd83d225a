#include "shell/app/TerminationDecision.h"

namespace cofferix {

TerminationDecision decideTermination(const TerminationInputs& in) {
    if (in.isPoweringOff || in.updateSessionInProgress || in.forceQuit) {
        return {TerminationAnswer::now};
    }
    if (in.mode == AppMode::Window && in.userStartedMigrationFlow) {
        return {TerminationAnswer::now};
    }
    if (in.mode == AppMode::Tray || in.quitChosen) {
        // A mount in progress must not be cut off, whatever the user asked.
        const bool requested = !(in.fileSystemAvailable && in.mountingLockers > 0) &&
                               (in.trayAppRequestsToTerminate || in.quitChosen);
        if (in.hasSyncingLocker && in.signedIn) {
            return {requested ? TerminationAnswer::ask : TerminationAnswer::cancel};
        }
        return {requested ? TerminationAnswer::now : TerminationAnswer::cancel};
    }
    // The window was closed: the application goes on in the tray.
    return {TerminationAnswer::cancel, true};
}

}  // namespace cofferix
