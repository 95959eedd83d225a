#pragma once

#include <memory>

#include "identity/unlock/Unlockable.h"

namespace cofferix {

class KeychainServiceProtocol;
class PrivateKeyDecryptionServiceProtocol;

// The unlock chain while the locker list's own one is not registered: the decryption, then the
// key store's save. Either failure is the stream's.
class DecryptAndStoreUnlock final : public Unlockable {
public:
    DecryptAndStoreUnlock(std::shared_ptr<PrivateKeyDecryptionServiceProtocol> decryption,
                          std::shared_ptr<KeychainServiceProtocol> keychain);

    rx::Observable<CXSecretBytes> unlock(const CXSecretBytes& password,
                                         ActionSelectedFrom source) override;

private:
    std::shared_ptr<PrivateKeyDecryptionServiceProtocol> m_decryption;
    std::shared_ptr<KeychainServiceProtocol> m_keychain;
};

}  // namespace cofferix
