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

void registerUnlockServices(DependencySet& set, UnlockServicesEnvironment environment) {
    const auto api = set.resolve<APIServiceProtocol>();
    const auto keychain = set.resolve<KeychainServiceProtocol>();
    if (!api || !keychain) {
        qFatal("The unlock needs the API client and the key store registered before it");
    }
    set.store<KeyDerivationQueue>(KeyDerivationQueue::shared());
    registerPrivateKeyValidatorService(set, environment.storage);
    const auto toolbox = std::make_shared<const CryptoToolbox>();
    const auto decryption = PrivateKeyDecryptionService::create(
        {api, environment.storage, toolbox, KeyDerivationQueue::shared(), environment.track, &set,
         &vexo::appLogger()});
    set.store<PrivateKeyDecryptionServiceProtocol>(decryption);
    set.store<KeychainDecryptionServiceProtocol>(decryption);
    set.store<SecretKeyDecryptionServiceProtocol>(SecretKeyDecryptionService::create(
        {environment.storage, toolbox, KeyDerivationQueue::shared(), environment.crashReporter,
         environment.track, &vexo::appLogger()}));
    set.store<Unlockable>(std::make_shared<DecryptAndStoreUnlock>(decryption, keychain));
}

}  // namespace cofferix
