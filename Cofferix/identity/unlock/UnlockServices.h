#pragma once

#include <functional>
#include <memory>

#include "common/analytics/TrackableEvent.h"

namespace cofferix {

class CrashReporting;
class DependencySet;
class PersistentStorage;

struct UnlockServicesEnvironment {
    std::shared_ptr<PersistentStorage> storage;
    std::shared_ptr<CrashReporting> crashReporter;
    std::function<void(const TrackableEvent&)> track;
};

// Stores the derivation queue, the master-password decryption (under both of its protocols) and
// the recovery-key decryption. Needs "APIServiceProtocol" in the set, which must outlive them.
void registerKeyDecryptionServices(DependencySet& set, UnlockServicesEnvironment environment);

// Stores the stand-in unlock chain (decryption, then the key store) under "Unlockable" until the
// locker list registers its own. Needs the decryption and "KeychainServiceProtocol" in the set.
void registerStandInUnlock(DependencySet& set);

// All of the unlock's services at once, with the private-key validator (also as the secret-key
// gate) between them: for the tests of the areas above.
void registerUnlockServices(DependencySet& set, UnlockServicesEnvironment environment);

}  // namespace cofferix
