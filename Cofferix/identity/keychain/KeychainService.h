#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"
#include "storage/keychain/SecretServiceKeychain.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// The unlocked secret key; while it is held the user is unlocked.
class KeychainServiceProtocol {
public:
    virtual ~KeychainServiceProtocol() = default;
    // Replaces the held key; throws KeychainError when the write fails.
    virtual void saveSecretKey(const CXSecretBytes& key) = 0;
    // The held key; none when there is none or it is empty (never throws).
    virtual std::optional<CXSecretBytes> secretKey() const = 0;
    // saveSecretKey as a one-value stream of the key, or its write error.
    virtual rx::Observable<CXSecretBytes> saveSecretKeyObservable(const CXSecretBytes& key) = 0;
    // Forgets the key, if there is one; throws KeychainError when the delete fails.
    virtual void removeSecretKey() = 0;
};

// The key only in this process's memory, in CXSecretBytes (locked pages, zeroed on release),
// never in the Secret Service: every process of the session reads that without a prompt, and an
// item there outlasts a kill of the program. No other process gets the key, and nothing of it is
// stored, so a kill leaves nothing behind. Earlier versions kept it in the Secret Service as
// service "Cofferix" and account `earlierItemAccount`; the first removal of a run (the shell's at
// every start) deletes such an item. Safe from any thread; never throws; the key is never logged.
class KeychainService final : public KeychainServiceProtocol,
                              public std::enable_shared_from_this<KeychainService> {
public:
    static constexpr const char* kService = "Cofferix";

    static std::shared_ptr<KeychainService> create(
        vexo::Logger& logger, QString earlierItemAccount = QStringLiteral("secret_key"),
        SecretServiceKeychain keychain = {});

    void saveSecretKey(const CXSecretBytes& key) override;
    std::optional<CXSecretBytes> secretKey() const override;
    // Emits the key without holding it when the service is gone by the time of subscription.
    rx::Observable<CXSecretBytes> saveSecretKeyObservable(const CXSecretBytes& key) override;
    void removeSecretKey() override;

private:
    KeychainService(vexo::Logger& logger, QString earlierItemAccount,
                    SecretServiceKeychain keychain);

    vexo::Logger& m_logger;
    const QString m_earlierItemAccount;
    const SecretServiceKeychain m_keychain;
    mutable std::mutex m_mutex;
    CXSecretBytes m_key;
    std::atomic<bool> m_earlierItemRemoved{false};
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, KeychainServiceProtocol);
