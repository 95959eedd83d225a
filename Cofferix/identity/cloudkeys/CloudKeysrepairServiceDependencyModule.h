#pragma once

#include <memory>

namespace cofferix {

class DependencySet;
class PersistentStorage;

// Stores the six cloud-keys services, each under its protocol, in this order: the decryptor, the
// store step, the legacy decryption (over a private-key decryption service of its own, not
// stored), the legacy keychain search, the healer and the retriever. Needs the set's
// "APIServiceProtocol", "KeychainApiComponentProtocol", "StorageValuesApiComponentProtocol" and
// "KeychainServiceProtocol" (a wiring fault stops the process without them); the option item
// service and the subscription status are looked up when a retrieval needs them. Once, at
// start-up, on the thread that fills the set, which must outlive the services.
class CloudKeysrepairServiceDependencyModule {
public:
    static void registerServices(DependencySet& in);
    // The same over a given settings store, for tests.
    static void registerServices(DependencySet& in, std::shared_ptr<PersistentStorage> storage);
};

}  // namespace cofferix
