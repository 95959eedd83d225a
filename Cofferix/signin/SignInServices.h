#pragma once

namespace cofferix {

class DependencySet;

// Puts the sign-in service and the sign-out service (as LogoutServicePort) into the set. Needs
// the API client, the core client and the dialog presenter registered before; the account
// state, the folder items, the option item and the settings repository are used when there.
void registerSignInServices(DependencySet& set);

}  // namespace cofferix
