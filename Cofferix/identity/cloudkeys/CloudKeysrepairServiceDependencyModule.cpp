/*
 * Builds the cloud keys services and puts them in the dependency set. The prerequisites are
 * resolved before anything is stored; each service is then built from those and from the ones made
 * earlier. The healer takes the encrypting store step, the legacy keychain search and the legacy
 * decryption, and the retriever takes the decryptor and the healer, so the order of construction
 * matters. The services that need a toolbox or a settings store share the same one.
 */
#include "identity/cloudkeys/CloudKeysrepairServiceDependencyModule.h"

#include <QtGlobal>

#include "VexoLogger/Logger.h"
#include "api/components/CofferixAPIDependencyModule.h"
#include "api/components/KeychainApiComponent.h"
#include "api/components/StorageValuesApiComponent.h"
#include "foundation/DependencySet.h"
#include "identity/cloudkeys/CloudKeysHealer.h"
#include "identity/cloudkeys/CloudKeysRetriever.h"
#include "identity/cloudkeys/DecryptCloudKeys.h"
#include "identity/cloudkeys/EncryptKeysWithIdentityKeyChainAndStore.h"
#include "identity/cloudkeys/GetDecryptedLegacyCloudKeys.h"
#include "identity/cloudkeys/RetrieveLegacyKeychain.h"
#include "identity/keychain/KeychainService.h"
#include "identity/unlock/KeyDerivationQueue.h"
#include "identity/unlock/PrivateKeyDecryptionService.h"
#include "storage/optionitem/OptionItemService.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

void CloudKeysrepairServiceDependencyModule::registerServices(DependencySet& in) {
    registerServices(in, PersistentStorage::shared());
}

void CloudKeysrepairServiceDependencyModule::registerServices(
    DependencySet& in, std::shared_ptr<PersistentStorage> storage) {
    auto api = in.resolve<APIServiceProtocol>();
    auto keychainAPI = in.resolve<KeychainApiComponentProtocol>();
    auto storageValues = in.resolve<StorageValuesApiComponentProtocol>();
    auto keychainService = in.resolve<KeychainServiceProtocol>();
    // Checked together and ahead of the first store, so a missing prerequisite stops the process
    // while the set is still unchanged.
    if (!api || !keychainAPI || !storageValues || !keychainService) {
        qFatal(
            "The cloud keys need the API client, its keychain and storage-value components and "
            "the key store registered before them");
    }
    // Optional, unlike the four above: a queue found in the set is preferred, and the shared one
    // is used when there is none. The private-key decryption and the legacy decryption get the
    // same queue.
    auto derivations = in.resolve<KeyDerivationQueue>();
    if (!derivations) {
        derivations = KeyDerivationQueue::shared();
    }
    vexo::Logger& logger = vexo::appLogger();
    const auto toolbox = std::make_shared<const CryptoToolbox>();

    auto decryptor = std::make_shared<DecryptCloudKeys>(toolbox, logger);
    in.store<DecryptCloudKeysProtocol>(decryptor);

    auto encryptKeys = std::make_shared<EncryptKeysWithIdentityKeyChainAndStore>(
        storage, storageValues, toolbox, logger);
    in.store<EncryptKeysWithIdentityKeyChainAndStoreProtocol>(encryptKeys);

    auto keychainDecryption =
        PrivateKeyDecryptionService::create({api, storage, toolbox, derivations, {}, &in, &logger});
    auto legacyCloudKeys =
        std::make_shared<GetDecryptedLegacyCloudKeys>(GetDecryptedLegacyCloudKeys::Collaborators{
            keychainDecryption, storageValues, derivations, toolbox, &logger});
    in.store<GetDecryptedLegacyCloudKeysProtocol>(legacyCloudKeys);

    auto legacyKeychain = std::make_shared<RetrieveLegacyKeychain>(keychainAPI, logger);
    in.store<RetrieveLegacyKeychainProtocol>(legacyKeychain);

    // Gets the very instances stored above, so the set and the healer work with the same objects.
    auto healer = std::make_shared<CloudKeysHealer>(encryptKeys, legacyKeychain, legacyCloudKeys,
                                                    storageValues, logger);
    in.store<CloudKeysHealerProtocol>(healer);

    // Captured by the lookup below, which runs during a retrieval and not here: the option item
    // service may be registered after this function returns, but the set must still exist then. If
    // the lookup gives null, the retriever ends that retrieval with the unknown error.
    const DependencySet* set = &in;
    in.store<CloudKeysRetrieverProtocol>(
        std::make_shared<CloudKeysRetriever>(CloudKeysRetriever::Collaborators{
            storageValues, decryptor, keychainService, storage, healer,
            [set] { return set->resolve<OptionItemService>(); }, &logger}));
}

}  // namespace cofferix
