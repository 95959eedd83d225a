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

// Stores the unlock's services: the derivation queue, the private-key validator (also as the
// secret-key gate), the master-password decryption (under both of its protocols), the
// recovery-key decryption, and the stand-in unlock chain under "Unlockable" until the locker
// list registers its own. Needs "APIServiceProtocol" and "KeychainServiceProtocol" in the set,
// which must outlive them.
void registerUnlockServices(DependencySet& set, UnlockServicesEnvironment environment);

}  // namespace cofferix
