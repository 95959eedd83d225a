#pragma once

namespace cofferix {

class DependencySet;

// Stores the shell's entries of the dependency set: the main-window access provider, the modal
// views coordinator, the dialogs, the sign-out, the force-update feature and the updater.
void registerShellServices(DependencySet& set);

// Registers the services the UI kit asks for; after registerShellServices.
void installKitServices();

// Adds the application's strings to the kit's string table.
void loadApplicationStrings();

}  // namespace cofferix
