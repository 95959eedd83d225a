#pragma once

#include <memory>

namespace cofferix {

class DependencySet;
class LockerChangeServices;

// The locker folder changes' rows of the registration.

// What every runtime locker's change observation reaches; the list's row makes its lockers with
// it and attaches the list. Needs "InactivityServiceProtocol".
std::shared_ptr<LockerChangeServices> makeLockerChangeServices(DependencySet& set);
// The core's deletion of a cloud locker under "CXCoreDeleteLockerServiceProtocol". Needs the
// core client.
void registerDeleteLockerService(DependencySet& set);
// The rename under "CXCoreRenameLockerServiceProtocol": the core's call inside the rename flow
// over the user's locker list. Needs the core client and the list.
void registerRenameLockerService(DependencySet& set);

}  // namespace cofferix
