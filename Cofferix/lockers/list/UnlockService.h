#pragma once

#include <memory>

#include "common/analytics/EventLabels.h"
#include "identity/unlock/DecryptAndStoreUnlock.h"
#include "identity/unlock/Unlockable.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class CloudKeysRetrieverProtocol;
class KeychainServiceProtocol;
class PrivateKeyDecryptionServiceProtocol;

// Where the master password was typed: app, renewTokenExpired, systemTray, test.
using UnlockSource = ActionSelectedFrom;

// Turns the master password back into the secret key: decrypts it, stores it in the key store and
// yields it, then puts the user's cloud keys in place (a later migration relies on them) and
// completes once they are. A failing cloud-keys retrieval is logged and the unlock still
// completes. Main thread.
class UnlockService final : public Unlockable {
public:
    // Without a retriever the cloud-keys step is skipped.
    UnlockService(std::shared_ptr<PrivateKeyDecryptionServiceProtocol> privateKeyDecryptionService,
                  std::shared_ptr<CloudKeysRetrieverProtocol> keysRetriever,
                  std::shared_ptr<KeychainServiceProtocol> keychainService, vexo::Logger& logger);

    // Fails with the decryption's error (a wrong password: nothing is stored) or the key store's.
    rx::Observable<CXSecretBytes> unlock(const CXSecretBytes& password,
                                         UnlockSource source) override;

private:
    DecryptAndStoreUnlock m_decryptAndStore;
    std::shared_ptr<CloudKeysRetrieverProtocol> m_keysRetriever;
    vexo::Logger& m_logger;
};

}  // namespace cofferix
