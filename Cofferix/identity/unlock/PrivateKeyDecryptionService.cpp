/*
 * Turns a typed master password into the stored user's secret key. decryptKey has the session
 * checked, tests the stored user and the answer, derives on the derivation queue, then reports and
 * completes on the main queue. The stored user is read afresh at each stage, so a record that is
 * gone by the time of the derivation ends in decryptKeyFailed. Errors travel as exceptions through
 * the blocking methods and as a DecryptionResult outside them.
 */
#include "identity/unlock/PrivateKeyDecryptionService.h"

#include "VexoLogger/Logger.h"
#include "account/subscription/SubscriptionStatusService.h"
#include "api/APIService.h"
#include "common/CommonError.h"
#include "dispatch/MainQueue.h"
#include "foundation/DependencySet.h"
#include "identity/unlock/KeyDerivationQueue.h"
#include "identity/unlock/UnlockErrors.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {
namespace {

constexpr const char* kDecryptKey = "decryptKey(from:type:completion:)";
constexpr const char* kIdentityKey = "decryptedIdentityKey(_:password:)";
constexpr const char* kKeychainKey = "decryptedKeychainKey(_:password:)";

// Puts an early check's error in the same form as one caught around the derivation, so the
// completion has one kind of failure to handle.
DecryptionResult failure(const CommonError& error) {
    return std::make_exception_ptr(error);
}

}  // namespace

std::shared_ptr<PrivateKeyDecryptionService> PrivateKeyDecryptionService::create(
    Collaborators collaborators) {
    // The constructor is private, so make_shared cannot reach it. The shared_ptr made here is what
    // lets weak_from_this work in the asynchronous steps.
    return std::shared_ptr<PrivateKeyDecryptionService>(
        new PrivateKeyDecryptionService(std::move(collaborators)));
}

// Members are initialised in the order of their declaration: the logger is picked from
// m_collaborators and the opener takes both, so m_collaborators must stay declared first and
// m_opener last.
PrivateKeyDecryptionService::PrivateKeyDecryptionService(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_logger(m_collaborators.logger ? *m_collaborators.logger : vexo::appLogger()),
      m_opener(m_collaborators.toolbox, m_logger) {}

rx::Observable<CXSecretBytes> PrivateKeyDecryptionService::decryptKeyObservable(
    const CXSecretBytes& password, ActionSelectedFrom type) {
    // The stream holds a copy of the password but only a weak reference to the service, so an
    // unused stream does not keep the service alive. Each subscription calls decryptKey anew, with
    // its own session check.
    std::weak_ptr<PrivateKeyDecryptionService> weak = weak_from_this();
    return rx::Observable<CXSecretBytes>::create(
        [weak, password, type](rx::Observer<CXSecretBytes> observer) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            self->decryptKey(password, type, [observer](DecryptionResult result) {
                if (auto* key = std::get_if<CXSecretBytes>(&result)) {
                    observer.onNext(*key);
                    observer.onCompleted();
                } else {
                    observer.onError(std::get<std::exception_ptr>(result));
                }
            });
        });
}

void PrivateKeyDecryptionService::decryptKey(const CXSecretBytes& password, ActionSelectedFrom type,
                                             std::function<void(DecryptionResult)> completion) {
    std::weak_ptr<PrivateKeyDecryptionService> weak = weak_from_this();
    m_collaborators.apiService->checkUserSession(
        [weak, password, type, completion = std::move(completion)](bool accepted) {
            const auto self = weak.lock();
            if (!self) {
                completion(failure(CommonError::userNotFound()));
                return;
            }
            // Tested before the session's answer: with no stored user and a refused session the
            // caller gets userNotFound, not tokenNotFound.
            if (!currentUser(*self->m_collaborators.storage, self->m_logger)) {
                completion(failure(CommonError::userNotFound()));
                return;
            }
            if (!accepted) {
                completion(failure(CommonError::tokenNotFound()));
                return;
            }
            // The task holds the service strongly, unlike the session callback: a derivation once
            // queued is finished and reported even if the last other owner lets go meanwhile.
            self->m_collaborators.derivations->async([self, password, type, completion] {
                DecryptionResult result;
                try {
                    result = self->decryptStoredKey(password);
                } catch (...) {
                    // Tasks on the derivation queue must not throw, so whatever the decryption
                    // throws becomes the result.
                    result = std::current_exception();
                }
                // The report runs before the completion, so the events and the log line are out
                // before the caller acts on the key.
                dispatch::main().async([self, result = std::move(result), type, completion] {
                    self->report(result, type);
                    completion(result);
                });
            });
        });
}

CXSecretBytes PrivateKeyDecryptionService::decryptStoredKey(const CXSecretBytes& password) const {
    // The record is chosen by what is present, not by what opens. A user with both an encrypted
    // identity key and a keychain record takes the identity branch, and a wrong password throws
    // from there without trying the keychain. Identity keys that carry no encrypted private key
    // lead to the keychain record.
    const std::optional<User> user = currentUser(*m_collaborators.storage, m_logger);
    if (user && user->identity && user->identity->keys &&
        user->identity->keys->encryptedPrivateKey) {
        return decryptedIdentityKey(*user->identity->keys->encryptedPrivateKey, password);
    }
    // With neither record a nullopt goes down, which decryptedKeychainKey turns into
    // decryptKeyFailed, so this method needs no error of its own.
    const bool legacy = user && user->keychain;
    return decryptedKeychainKey(
        legacy ? std::optional<std::string>(user->keychain->encryptedPrivateKey) : std::nullopt,
        password, legacy ? user->keychain->publicKey : std::string());
}

CXSecretBytes PrivateKeyDecryptionService::decryptedIdentityKey(
    std::string_view encryptedKey, const CXSecretBytes& password) const {
    const std::optional<User> user = currentUser(*m_collaborators.storage, m_logger);
    if (!user || !user->identity || !user->identity->keys) {
        throw CommonError::decryptKeyFailed();
    }
    const CofferixIdentityKeys& keys = *user->identity->keys;
    // The opener throws on any failure, so the success line below is logged only for a key that
    // matched the public key.
    CXSecretBytes key =
        m_opener.openIdentityKey(password, IdentityKeyOpener::saltOf(*user), keys.publicKey,
                                 encryptedKey, keys.privateSignature, kIdentityKey);
    m_logger.info("Successfully decrypted identity key", vexo::LogCall{.function = kIdentityKey});
    return key;
}

CXSecretBytes PrivateKeyDecryptionService::decryptedKeychainKey(
    const std::optional<std::string>& encryptedKey, const CXSecretBytes& password,
    std::string_view recordPublicKey) const {
    const std::optional<User> user = currentUser(*m_collaborators.storage, m_logger);
    // Tested before the opener is called, so that no costly derivation is spent on a missing text.
    if (!encryptedKey || !user) {
        throw CommonError::decryptKeyFailed();
    }
    CXSecretBytes key =
        m_opener.openLegacyKey(password, IdentityKeyOpener::saltOf(*user), recordPublicKey,
                               *encryptedKey, CXBase64Variant::urlSafe, kKeychainKey);
    m_logger.info("Successfully decrypted keychain key", vexo::LogCall{.function = kKeychainKey});
    return key;
}

void PrivateKeyDecryptionService::report(const DecryptionResult& result,
                                         ActionSelectedFrom type) const {
    // The tracking function is optional, and calling an empty std::function would throw, so the
    // events go through this test.
    const auto track = [&](const TrackableEvent& event) {
        if (m_collaborators.track) {
            m_collaborators.track(event);
        }
    };
    if (std::holds_alternative<CXSecretBytes>(result)) {
        track({EventCategory::fileManagement, EventAction::masterPassUnlockSuccess, QString(), 0,
               std::nullopt, rawValue(type), std::nullopt});
        const auto subscriptions =
            m_collaborators.set ? m_collaborators.set->resolve<SubscriptionStatusServiceProtocol>()
                                : nullptr;
        // A missing set or a missing service counts as the free plan; "premium" is sent only when
        // a service answers with a plan other than freemium. A successful unlock thus sends two
        // events, a failed one a single event.
        const bool free = !subscriptions || subscriptions->userPlan() == UserPlan::freemium;
        track({EventCategory::fileManagement, EventAction::subscriptionStatus,
               free ? QStringLiteral("free") : QStringLiteral("premium"), 0, std::nullopt,
               std::nullopt, std::nullopt});
        m_logger.info("Successfully unlocked master pass from: " + caseName(type).toStdString(),
                      vexo::LogCall{.function = kDecryptKey});
        return;
    }
    const QString description = describeError(std::get<std::exception_ptr>(result));
    track({EventCategory::fileManagement, EventAction::masterPassUnlockFail, description, 0,
           std::nullopt, rawValue(type), std::nullopt});
    m_logger.error(
        "Failed to unlock from " + caseName(type).toStdString() + ": " + description.toStdString(),
        vexo::LogCall{.function = kDecryptKey});
}

}  // namespace cofferix
