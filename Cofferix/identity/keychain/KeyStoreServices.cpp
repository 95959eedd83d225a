/*
 * Wires the item and key services into one dependency set. The order matters: the item keychain
 * service is built from the FolderItemsService resolved from the set, so that must be registered
 * first.
 */
#include "identity/keychain/KeyStoreServices.h"

#include "VexoLogger/Logger.h"
#include "foundation/DependencySet.h"
#include "identity/items/FolderItemsService.h"
#include "identity/keychain/ItemKeychainService.h"
#include "identity/keychain/KeychainService.h"

namespace cofferix {

void registerKeyStoreServices(DependencySet& set, std::shared_ptr<PersistentStorage> storage) {
    set.store<KeychainServiceProtocol>(KeychainService::create(vexo::appLogger()));
    FolderItemsService::registerIn(set, std::move(storage));
    set.store<ItemKeychainServiceProtocol>(std::make_shared<ItemKeychainService>(
        set.resolve<FolderItemsService>(), vexo::appLogger()));
}

}  // namespace cofferix
