#pragma once

#include <functional>

#include "common/analytics/EventLabels.h"

namespace cofferix {

class DependencyResolver;
class DependencySet;

// The locker list's rows of the registration. Each needs what its row's predecessors stored.

// Whether the network is up, from the process's one reachability monitor (as the locker list
// reads it); true without one.
bool isNetworkReachable();

// The shared lockers' count, reported once per unlock. Needs "UserState".
void registerShareAnalytics(DependencySet& set);
// The first lockers of a new user under "FreshUserLockersCreateServiceProtocol"; the locker list
// attaches itself to it. Needs the key gate.
void registerFreshUserLockersCreateService(DependencySet& set);
// The one reconciler of the cloud locker list, stored as its port (with the cloud folders'
// provider); the list is attached to it when it is made.
void registerCloudLockersListReconciler(DependencySet& set);
// The user's locker list under "UserLockersServiceType" and as the unlock's
// "UserLockersHandlerProtocol", behind the lockers port and the sync activity stored before it.
// Needs the key gate, the folder items, the dialogs, the main-window access and the mount root.
void registerUserLockersHandler(DependencySet& set);
// The master-password unlock with the cloud keys under "Unlockable". Needs the decryption, the
// key store and the cloud keys' retriever.
void registerUnlockService(DependencySet& set);
// The lock under "LockServiceProtocol". Needs the validator, the locker list and the core's
// session services.
void registerLockService(DependencySet& set);

// What "New Locker..." does: opens the create-locker panel over the main window with `source`.
// Resolves the locker list, the dialogs, the main-window access and the mount root once; does
// nothing while the list or the main window is missing.
std::function<void(LockerCreationSource)> createLockerPanelOpener(DependencyResolver& resolver);

}  // namespace cofferix
