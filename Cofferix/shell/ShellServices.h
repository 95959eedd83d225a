#pragma once

namespace cofferix {

class DependencySet;

// Registers the services the UI kit asks for; after the registration.
void installKitServices();

// Adds the application's strings to the kit's string table.
void loadApplicationStrings();

}  // namespace cofferix
