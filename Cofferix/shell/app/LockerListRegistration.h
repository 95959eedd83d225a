#pragma once

namespace cofferix {

class DependencySet;

// The locker list's rows of the registration. Each needs what its row's predecessors stored.

// The shared lockers' count, reported once per unlock. Needs "UserState".
void registerShareAnalytics(DependencySet& set);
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

}  // namespace cofferix
