/*
 * Builds the unlock's services and stores them in the dependency set in the order they need one
 * another. The decryption services come first, the validator follows, and the unlock chain is last
 * because it resolves the decryption and the key store from the set. A missing API client,
 * decryption or key store ends the process through qFatal at registration.
 */
#include "identity/unlock/UnlockServices.h"

#include <QtGlobal>

#include "VexoLogger/Logger.h"
#include "api/CrashReporting.h"
#include "api/components/CofferixAPIDependencyModule.h"
#include "foundation/DependencySet.h"
#include "identity/keychain/KeychainService.h"
#include "identity/unlock/DecryptAndStoreUnlock.h"
#include "identity/unlock/KeyDerivationQueue.h"
#include "identity/unlock/PrivateKeyDecryptionService.h"
#include "identity/unlock/PrivateKeyValidatorService.h"
#include "identity/unlock/SecretKeyDecryptionService.h"

namespace cofferix {

void registerKeyDecryptionServices(DependencySet& set, UnlockServicesEnvironment environment) {
    const auto api = set.resolve<APIServiceProtocol>();
    if (!api) {
        qFatal("The key decryption needs the API client registered before it");
    }
    set.store<KeyDerivationQueue>(KeyDerivationQueue::shared());
    const auto toolbox = std::make_shared<const CryptoToolbox>();
    const auto decryption = PrivateKeyDecryptionService::create(
        {api, environment.storage, toolbox, KeyDerivationQueue::shared(), environment.track, &set,
         &vexo::appLogger()});
    // One object under both names, so resolving either protocol reaches the same decryption
    // service.
    set.store<PrivateKeyDecryptionServiceProtocol>(decryption);
    set.store<KeychainDecryptionServiceProtocol>(decryption);
    set.store<SecretKeyDecryptionServiceProtocol>(SecretKeyDecryptionService::create(
        {environment.storage, toolbox, KeyDerivationQueue::shared(), environment.crashReporter,
         environment.track, &vexo::appLogger()}));
}

void registerStandInUnlock(DependencySet& set) {
    const auto decryption = set.resolve<PrivateKeyDecryptionServiceProtocol>();
    const auto keychain = set.resolve<KeychainServiceProtocol>();
    if (!decryption || !keychain) {
        qFatal("The unlock needs the key decryption and the key store registered before it");
    }
    set.store<Unlockable>(std::make_shared<DecryptAndStoreUnlock>(decryption, keychain));
}

void registerUnlockServices(DependencySet& set, UnlockServicesEnvironment environment) {
    // Copied out first: the next call moves the environment away, and the validator still needs
    // the storage.
    const auto storage = environment.storage;
    registerKeyDecryptionServices(set, std::move(environment));
    registerPrivateKeyValidatorService(set, storage);
    registerStandInUnlock(set);
}

}  // namespace cofferix
