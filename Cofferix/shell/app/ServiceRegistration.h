#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace cofferix {

class DependencySet;

// One row of the registration: the entry it stores (or the area routine that stores several),
// and how.
struct RegistrationRow {
    std::string_view name;
    std::function<void(DependencySet&)> store;
};

// Every service of the application in its fixed order: each row finds what it looks up in the
// rows before it. The application's own ports (the seams of areas still to come) sit right
// before their first user.
std::vector<RegistrationRow> registrationTable();

// Walks `rows` over `set` in order. GUI thread, before the main loop. A row that looks up an
// entry not yet stored stops the process.
void registerDependencies(DependencySet& set, const std::vector<RegistrationRow>& rows);
// With registrationTable(): the program's registration, for
// DependencyResolver::registerDependencies.
void registerApplicationServices(DependencySet& set);

// The entries of the application's table whose areas are not built yet, in table order. It
// shrinks as they land; a key is never both here and stored.
const std::vector<std::string_view>& pendingRegistrations();
// What the registration stores beside the table's entries: the application's ports and the
// class keys some services are also found under.
const std::vector<std::string_view>& portRegistrations();

}  // namespace cofferix
