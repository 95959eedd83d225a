#pragma once

namespace cofferix {

class DependencySet;

// Stores the shell's entries of the dependency set: the user-API-state listener service, the API
// client (CofferixAPIDependencyModule) with the keychain and storage-value components, the key
// store services, the six cloud-keys services, the folder items cache, the root folder service, the
// core client with its account and quota services, the identity set-up, the main-window access
// provider, the modal views coordinator, the dialogs, the sign-out, the inactivity service with the
// session's events, the force-update feature, the updater and the screen-lock service.
void registerShellServices(DependencySet& set);

// Registers the services the UI kit asks for; after registerShellServices.
void installKitServices();

// Adds the application's strings to the kit's string table.
void loadApplicationStrings();

}  // namespace cofferix
