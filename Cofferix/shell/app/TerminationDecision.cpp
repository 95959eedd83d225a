#include "shell/app/TerminationDecision.h"

namespace cofferix {

TerminationDecision decideTermination(const TerminationInputs& in) {
    if (in.isPoweringOff || in.updateSessionInProgress || in.forceQuit) {
        return {TerminationAnswer::now};
    }
    if (in.mode == AppMode::Tray) {
        // A mount in progress must not be cut off, whatever the popover asked.
        const bool requested =
            !(in.fileSystemAvailable && in.mountingLockers > 0) && in.trayAppRequestsToTerminate;
        if (in.hasSyncingLocker && in.signedIn) {
            return {requested ? TerminationAnswer::ask : TerminationAnswer::cancel};
        }
        return {requested ? TerminationAnswer::now : TerminationAnswer::cancel};
    }
    if (in.userStartedMigrationFlow) {
        return {TerminationAnswer::now};
    }
    return {TerminationAnswer::cancel, true};
}

}  // namespace cofferix
