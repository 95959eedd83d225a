#pragma once

#include <QString>

namespace cofferix {

// The screen the main window shows. The screens' own view models are held by the main view model
// and reached through the screen factory.
enum class MainViewModelState {
    showMasterPasswordScreen,
    showB2bAlertScreen,
    userIsLoggedInAndHasKeys,
    showCreateIdentity,
    showOrganizationOwnerSignupScreen,
    userIsLoggedOut,
    showOrganizationInviteScreen,
    initial,
    // Only ever sent to the delegates, never stored.
    showAcknowledgements,
};

// The case's name, as the state log line prints it.
QString toString(MainViewModelState state);

}  // namespace cofferix
