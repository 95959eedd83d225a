#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/analytics/TrackableEvent.h"
#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "identity/unlock/ActionSelectedFrom.h"
#include "identity/unlock/IdentityKeyOpener.h"
#include "rx/Observable.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class APIServiceProtocol;
class DependencySet;
class KeyDerivationQueue;
class PersistentStorage;

// The secret key, or why there is none.
using DecryptionResult = std::variant<CXSecretBytes, std::exception_ptr>;

// The master-password unlock's decryption.
class PrivateKeyDecryptionServiceProtocol {
public:
    virtual ~PrivateKeyDecryptionServiceProtocol() = default;
    // decryptKey as a one-value stream; nothing once the service is gone at subscription.
    virtual rx::Observable<CXSecretBytes> decryptKeyObservable(const CXSecretBytes& password,
                                                               ActionSelectedFrom type) = 0;
    // The completion runs once, on the main queue.
    virtual void decryptKey(const CXSecretBytes& password, ActionSelectedFrom type,
                            std::function<void(DecryptionResult)> completion) = 0;
};

// The legacy keychain record's key, for the unlock and the legacy cloud keys.
class KeychainDecryptionServiceProtocol {
public:
    virtual ~KeychainDecryptionServiceProtocol() = default;
    // Blocking (one derivation): call it on the derivation queue. `recordPublicKey` is the
    // record's own `public_key`, which the decrypted key must have. Throws a CommonError.
    virtual CXSecretBytes decryptedKeychainKey(const std::optional<std::string>& encryptedKey,
                                               const CXSecretBytes& password,
                                               std::string_view recordPublicKey) const = 0;
};

// Decrypts the stored user's secret key with the master password: the identity keys when they
// carry an encrypted private key (even when that fails), else the legacy keychain record. The
// current-user check comes first; the derivation runs on the derivation queue, the completion
// and the analytics events on the main queue. The password is never logged or tracked.
class PrivateKeyDecryptionService final
    : public PrivateKeyDecryptionServiceProtocol,
      public KeychainDecryptionServiceProtocol,
      public std::enable_shared_from_this<PrivateKeyDecryptionService> {
public:
    struct Collaborators {
        std::shared_ptr<APIServiceProtocol> apiService;
        std::shared_ptr<PersistentStorage> storage;
        std::shared_ptr<const CryptoToolbox> toolbox;
        std::shared_ptr<KeyDerivationQueue> derivations;
        std::function<void(const TrackableEvent&)> track;
        // Where the plan comes from (the subscription status service), looked up at each unlock;
        // none: the free plan.
        const DependencySet* set = nullptr;
        vexo::Logger* logger = nullptr;
    };

    static std::shared_ptr<PrivateKeyDecryptionService> create(Collaborators collaborators);

    rx::Observable<CXSecretBytes> decryptKeyObservable(const CXSecretBytes& password,
                                                       ActionSelectedFrom type) override;
    void decryptKey(const CXSecretBytes& password, ActionSelectedFrom type,
                    std::function<void(DecryptionResult)> completion) override;

    CXSecretBytes decryptedKeychainKey(const std::optional<std::string>& encryptedKey,
                                       const CXSecretBytes& password,
                                       std::string_view recordPublicKey) const override;
    // Blocking, like decryptedKeychainKey. Throws a CommonError.
    CXSecretBytes decryptedIdentityKey(std::string_view encryptedKey,
                                       const CXSecretBytes& password) const;

private:
    explicit PrivateKeyDecryptionService(Collaborators collaborators);
    CXSecretBytes decryptStoredKey(const CXSecretBytes& password) const;
    void report(const DecryptionResult& result, ActionSelectedFrom type) const;

    Collaborators m_collaborators;
    vexo::Logger& m_logger;
    IdentityKeyOpener m_opener;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, PrivateKeyDecryptionServiceProtocol);
COFFERIX_SERVICE_NAME(cofferix, KeychainDecryptionServiceProtocol);
