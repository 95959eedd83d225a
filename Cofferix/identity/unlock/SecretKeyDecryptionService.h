#pragma once

#include <functional>
#include <memory>

#include "common/analytics/TrackableEvent.h"
#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "identity/unlock/IdentityKeyOpener.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class CrashReporting;
class KeyDerivationQueue;
class PersistentStorage;

// How a recovery-key decryption ended.
struct RecoveryDecryptionOutcome {
    bool succeeded = false;
    // Without success: true when the recovery key did not open the key, false when there was no
    // key material to open.
    bool isDecryptionError = false;
};

class SecretKeyDecryptionServiceProtocol {
public:
    using Completion = std::function<void(RecoveryDecryptionOutcome)>;
    virtual ~SecretKeyDecryptionServiceProtocol() = default;

    // The recovery key has no white space. The completion runs once, on the main queue.
    virtual void decryptSecretKey(const CXSecretBytes& recoveryKey, Completion completion) = 0;
    // The key the last successful decryption gave; empty before one. Main queue.
    virtual const CXSecretBytes& secretKey() const = 0;
    // Wipes that key: its flow has saved it or was left. Main queue.
    virtual void clearSecretKey() = 0;
};

// Decrypts the stored user's secret key with the recovery key, for the master-password reset:
// the identity's encrypted recovery key through the core's identity check (its recovery
// signature, then the pair), else the legacy keychain record's, checked against the record's
// public key. The derivation runs on the derivation queue. Called and answered on the main queue.
class SecretKeyDecryptionService final
    : public SecretKeyDecryptionServiceProtocol,
      public std::enable_shared_from_this<SecretKeyDecryptionService> {
public:
    struct Collaborators {
        std::shared_ptr<PersistentStorage> storage;
        std::shared_ptr<const CryptoToolbox> toolbox;
        std::shared_ptr<KeyDerivationQueue> derivations;
        std::shared_ptr<CrashReporting> crashReporter;
        std::function<void(const TrackableEvent&)> track;
        vexo::Logger* logger = nullptr;
    };

    static std::shared_ptr<SecretKeyDecryptionService> create(Collaborators collaborators);

    void decryptSecretKey(const CXSecretBytes& recoveryKey, Completion completion) override;
    // The legacy keychain record's recovery key; called by decryptSecretKey.
    void decryptLegacySecretKey(const CXSecretBytes& recoveryKey, Completion completion);
    const CXSecretBytes& secretKey() const override { return m_secretKey; }
    void clearSecretKey() override { m_secretKey = CXSecretBytes(); }

private:
    explicit SecretKeyDecryptionService(Collaborators collaborators);
    // Runs `open` on the derivation queue and finishes on the main queue.
    void derive(std::function<CXSecretBytes()> open, Completion completion);
    void handleDecryptionError(const std::exception_ptr& error, const Completion& completion);

    Collaborators m_collaborators;
    vexo::Logger& m_logger;
    IdentityKeyOpener m_opener;
    CXSecretBytes m_secretKey;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, SecretKeyDecryptionServiceProtocol);
