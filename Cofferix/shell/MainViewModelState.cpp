/*
 * Turns a state into text by returning its enumerator's own spelling, for example "initial" for
 * MainViewModelState::initial.
 */
#include "shell/MainViewModelState.h"

namespace cofferix {

QString toString(MainViewModelState state) {
    // There is no default label, so a compiler that checks enum switches can point out a new
    // enumerator without a case.
    switch (state) {
        case MainViewModelState::showMasterPasswordScreen:
            return QStringLiteral("showMasterPasswordScreen");
        case MainViewModelState::showB2bAlertScreen:
            return QStringLiteral("showB2bAlertScreen");
        case MainViewModelState::userIsLoggedInAndHasKeys:
            return QStringLiteral("userIsLoggedInAndHasKeys");
        case MainViewModelState::showCreateIdentity:
            return QStringLiteral("showCreateIdentity");
        case MainViewModelState::showOrganizationOwnerSignupScreen:
            return QStringLiteral("showOrganizationOwnerSignupScreen");
        case MainViewModelState::userIsLoggedOut:
            return QStringLiteral("userIsLoggedOut");
        case MainViewModelState::showOrganizationInviteScreen:
            return QStringLiteral("showOrganizationInviteScreen");
        case MainViewModelState::initial:
            return QStringLiteral("initial");
        case MainViewModelState::showAcknowledgements:
            return QStringLiteral("showAcknowledgements");
    }
    // Reached only by a value that matches no enumerator, such as a cast integer; the result is
    // then a null QString.
    return {};
}

}  // namespace cofferix
