#pragma once

#include <memory>

namespace cofferix {

class DependencySet;
class PersistentStorage;

// Puts the identity's item and key services into the set: the secret-key keychain service, the
// folder items service (under its protocol and its own name) and the item keychain service.
// Needs "ItemsApiComponentProtocol" in the set; nothing is read or asked at this point.
void registerKeyStoreServices(DependencySet& set, std::shared_ptr<PersistentStorage> storage);

}  // namespace cofferix
