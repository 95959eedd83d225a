#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <optional>

#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"
#include "storage/keychain/SecretServiceKeychain.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// The unlocked secret key in the Secret Service; while it is there the user is unlocked.
class KeychainServiceProtocol {
public:
    virtual ~KeychainServiceProtocol() = default;
    // Replaces the stored key; throws KeychainError when the write fails.
    virtual void saveSecretKey(const CXSecretBytes& key) = 0;
    // The stored key; none when there is no readable, non-empty item (never throws).
    virtual std::optional<CXSecretBytes> secretKey() const = 0;
    // saveSecretKey as a one-value stream of the key, or its write error.
    virtual rx::Observable<CXSecretBytes> saveSecretKeyObservable(const CXSecretBytes& key) = 0;
    // Deletes the item, if there is one; throws KeychainError when the delete fails.
    virtual void removeSecretKey() = 0;
};

// The item of service "Cofferix" and account `keychainSecretKeyDataValueKey`, stored as bytes
// in the in-memory session collection: the shell removes it at every start and at quit, so it
// only has to last one run and never rests on disk. Without a session collection it goes into
// the default collection (logged once). No file or plaintext fallback. Calls are synchronous
// D-Bus round trips, safe from any thread; the key is never logged.
class KeychainService final : public KeychainServiceProtocol,
                              public std::enable_shared_from_this<KeychainService> {
public:
    static constexpr const char* kService = "Cofferix";

    static std::shared_ptr<KeychainService> create(
        vexo::Logger& logger, QString keychainSecretKeyDataValueKey = QStringLiteral("secret_key"),
        SecretServiceKeychain keychain = {});

    const QString& keychainSecretKeyDataValueKey() const { return m_key; }

    void saveSecretKey(const CXSecretBytes& key) override;
    std::optional<CXSecretBytes> secretKey() const override;
    // Emits the key without storing it when the service is gone by the time of subscription.
    rx::Observable<CXSecretBytes> saveSecretKeyObservable(const CXSecretBytes& key) override;
    void removeSecretKey() override;

private:
    KeychainService(vexo::Logger& logger, QString key, SecretServiceKeychain keychain);

    vexo::Logger& m_logger;
    const QString m_key;
    const SecretServiceKeychain m_keychain;
    std::atomic<bool> m_fallbackLogged{false};
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, KeychainServiceProtocol);
