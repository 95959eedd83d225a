/*
 * Recovers the user's secret key from a recovery key. A request reads the stored user on the
 * calling thread, picks the identity's encrypted recovery key or the legacy record, and copies
 * what the derivation needs. The opening then runs on the derivation queue and its result returns
 * to the main queue, where success fills m_secretKey and failure is logged. The completion comes
 * last on both ways, so a caller told of success can read secretKey() from inside it.
 */
#include "identity/unlock/SecretKeyDecryptionService.h"

#include "VexoLogger/Logger.h"
#include "api/CrashReporting.h"
#include "common/CommonError.h"
#include "dispatch/MainQueue.h"
#include "identity/unlock/KeyDerivationQueue.h"
#include "identity/unlock/UnlockErrors.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {
namespace {

constexpr const char* kDecryptSecretKey = "decryptSecretKey(recoveryKey:completion:)";
constexpr const char* kDecryptLegacy = "decryptLegacySecretKey(recoveryKey:completion:)";

}  // namespace

// The constructor is private, so instances come into being under a shared_ptr, which
// shared_from_this in derive needs.
std::shared_ptr<SecretKeyDecryptionService> SecretKeyDecryptionService::create(
    Collaborators collaborators) {
    return std::shared_ptr<SecretKeyDecryptionService>(
        new SecretKeyDecryptionService(std::move(collaborators)));
}

// Members initialise in declaration order: m_collaborators must stay declared before m_logger and
// m_opener, which read it and not the moved-from parameter.
SecretKeyDecryptionService::SecretKeyDecryptionService(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_logger(m_collaborators.logger ? *m_collaborators.logger : vexo::appLogger()),
      m_opener(m_collaborators.toolbox, m_logger) {}

void SecretKeyDecryptionService::decryptSecretKey(const CXSecretBytes& recoveryKey,
                                                  Completion completion) {
    const std::optional<User> user = currentUser(*m_collaborators.storage, m_logger);
    // Only absent identity material leads to the legacy record. An identity key that fails to open
    // ends as a decryption error, with no second try there.
    if (!user || !user->identity || !user->identity->keys ||
        !user->identity->keys->encryptedRecoveryKey) {
        decryptLegacySecretKey(recoveryKey, std::move(completion));
        return;
    }
    const CofferixIdentityKeys keys = *user->identity->keys;
    const std::string salt = IdentityKeyOpener::saltOf(*user);
    derive(
        [this, recoveryKey, keys, salt] {
            return m_opener.openIdentityKey(recoveryKey, salt, keys.publicKey,
                                            *keys.encryptedRecoveryKey, keys.recoverySignature,
                                            kDecryptSecretKey);
        },
        std::move(completion));
}

void SecretKeyDecryptionService::decryptLegacySecretKey(const CXSecretBytes& recoveryKey,
                                                        Completion completion) {
    const std::optional<User> user = currentUser(*m_collaborators.storage, m_logger);
    if (!user || !user->keychain) {
        // Queued rather than called directly, so the completion runs after this method has
        // returned, as it does after a derivation.
        dispatch::main().async([completion = std::move(completion)] {
            completion({false, false});
        });
        return;
    }
    const User::Keychain record = *user->keychain;
    const std::string salt = IdentityKeyOpener::saltOf(*user);
    derive(
        [this, recoveryKey, record, salt] {
            return m_opener.openLegacyKey(recoveryKey, salt, record.publicKey,
                                          record.encryptedRecoveryKey, CXBase64Variant::standard,
                                          kDecryptLegacy);
        },
        std::move(completion));
}

void SecretKeyDecryptionService::derive(std::function<CXSecretBytes()> open,
                                        Completion completion) {
    // The `open` closures capture a bare `this`; holding self in both queued closures keeps the
    // service alive until the completion has run.
    auto self = shared_from_this();
    m_collaborators.derivations->async(
        [self, open = std::move(open), completion = std::move(completion)] {
            std::optional<CXSecretBytes> key;
            std::exception_ptr error;
            // An exception must not escape into the queue, so it is carried to the main queue. The
            // key then stays empty, which selects the error branch there.
            try {
                key = open();
            } catch (...) {
                error = std::current_exception();
            }
            dispatch::main().async([self, key = std::move(key), error, completion] {
                if (!key) {
                    self->handleDecryptionError(error, completion);
                    return;
                }
                self->m_secretKey = *key;
                if (self->m_collaborators.track) {
                    self->m_collaborators.track({EventCategory::manageSettings,
                                                 EventAction::enterRecoveryKeySuccess, QString(), 0,
                                                 std::nullopt, std::nullopt, std::nullopt});
                }
                completion({true, false});
            });
        });
}

void SecretKeyDecryptionService::handleDecryptionError(const std::exception_ptr& error,
                                                       const Completion& completion) {
    const CommonError wrapped = CommonError::failedToDecryptWithRecoveryKey(describeError(error));
    m_logger.error(wrapped.errorDescription().toStdString(),
                   vexo::LogCall{.function = "handleDecryptionError(error:completion:)"});
    if (m_collaborators.crashReporter) {
        m_collaborators.crashReporter->notify(wrapped);
    }
    completion({false, true});
}

}  // namespace cofferix
