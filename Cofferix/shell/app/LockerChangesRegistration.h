#pragma once

#include <functional>
#include <memory>

namespace cofferix {

class DependencyResolver;
class DependencySet;
class Locker;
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

// What the locker list's "Rename…" and "Delete…" do: the rename dialog and the deletion panel
// over the main window. Each resolves what it needs once and does nothing without a main window.
std::function<void(const std::shared_ptr<Locker>&)> lockerRenameOpener(
    DependencyResolver& resolver);
std::function<void(const std::shared_ptr<Locker>&)> lockerDeletionOpener(
    DependencyResolver& resolver);

}  // namespace cofferix
