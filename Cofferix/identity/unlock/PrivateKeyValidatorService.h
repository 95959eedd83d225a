#pragma once

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "rx/RunningSubscriptions.h"
#include "storage/user/SecretKeyGate.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class DependencySet;
class DialogPresenter;
class KeychainServiceProtocol;
class PersistentStorage;

// The one source of the unlocked secret key: the user is unlocked exactly while the key is in
// the key store. Requests are answered from the store or wait for the next unlock.
class PrivateKeyValidatorServiceProtocol : public SecretKeyGate {
public:
    // On the main queue, by every flow that has just obtained the user's secret key.
    virtual void handleKeyUnlock(const CXSecretBytes& secretKey) = 0;
    // Forgets the unlocked state; waiting requests stay for the next unlock. Main queue.
    virtual void removeCachedPrivateData() = 0;
    // Sign-out: drops every waiting request unanswered.
    virtual void removeUnlockRequests() = 0;
    virtual KeychainServiceProtocol& keychainService() const = 0;
};

// Exactly one instance per process (registerPrivateKeyValidatorService). It never keeps the key
// between calls: every request reads the key store. requestSecretKey is safe from any thread; the
// rest is for the main queue. The waiting list is guarded by one mutex, held across the store's
// read and the append, and across the hand-over and emptying of an unlock, so no request lands
// between the two and none is answered twice.
class PrivateKeyValidatorService final
    : public PrivateKeyValidatorServiceProtocol,
      public std::enable_shared_from_this<PrivateKeyValidatorService> {
public:
    struct Collaborators {
        std::shared_ptr<KeychainServiceProtocol> keychainService;
        std::shared_ptr<PersistentStorage> storage;
        // Looked up at each unlock, so the core identity set-up, the per-user store factories,
        // the locker list and the user state may be registered after the service. Outlives it.
        const DependencySet* set = nullptr;
        vexo::Logger* logger = nullptr;
        // Shows a failed core identity set-up, with a retry; without it the failure is only logged.
        std::shared_ptr<DialogPresenter> dialogs;
    };

    static std::shared_ptr<PrivateKeyValidatorService> create(Collaborators collaborators);
    // The registered instance; null before registerPrivateKeyValidatorService ran.
    static std::shared_ptr<PrivateKeyValidatorServiceProtocol> shared();

    void requestSecretKey(dispatch::Queue& queue, Completion completion) override;
    void handleKeyUnlock(const CXSecretBytes& secretKey) override;
    void removeCachedPrivateData() override;
    void removeUnlockRequests() override;
    KeychainServiceProtocol& keychainService() const override { return *m_keychainService; }

    std::size_t waitingRequests() const;
    // The core identity set-ups still running.
    std::size_t runningSetUps() const { return m_setUps.size(); }

private:
    struct UnlockRequest {
        dispatch::Queue* queue;
        Completion closure;
    };

    explicit PrivateKeyValidatorService(Collaborators collaborators);
    void createUserStores(const QString& userId, const CXSecretBytes& secretKey);
    void setUpCoreIdentity(const CXSecretBytes& secretKey);
    void setUpFailed(const rx::Error& error);
    // The set-up again, with the key the key store holds now.
    void retrySetUp();

    const std::shared_ptr<KeychainServiceProtocol> m_keychainService;
    const std::shared_ptr<PersistentStorage> m_storage;
    const DependencySet& m_set;
    vexo::Logger& m_logger;
    const std::shared_ptr<DialogPresenter> m_dialogs;
    mutable std::mutex m_mutex;
    std::vector<UnlockRequest> m_unlockRequests;
    rx::RunningSubscriptions m_setUps;
};

// Makes the one validator over the set's key store and stores it under
// "PrivateKeyValidatorServiceProtocol" and as the set's "SecretKeyGate". Needs
// "KeychainServiceProtocol" in the set, which must outlive the validator; shows failed set-ups
// through the set's "DialogPresenter".
void registerPrivateKeyValidatorService(DependencySet& set,
                                        std::shared_ptr<PersistentStorage> storage);

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, PrivateKeyValidatorServiceProtocol);
