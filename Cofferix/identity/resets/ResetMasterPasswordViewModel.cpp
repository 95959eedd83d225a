/*
 * Drives the master-password reset: a recovery key opens the secret key, a new password is typed
 * twice, and the secret key is encrypted again under that password and sent to the service. Typed
 * texts are kept in one DTO while the opened key stays in the decryption service, and delegates
 * learn of each change by broadcast. A save takes the identity path, or the legacy keychain path
 * when the stored user has no identity keys; both share encryptThenSend() for the work off the
 * main queue and sendSave() for the request. Two flags keep unlocks and saves from overlapping. A
 * generation number, raised by leaveFlow(), marks pending work that belongs to a flow already
 * left.
 */
#include "identity/resets/ResetMasterPasswordViewModel.h"

#include <QPointer>

#include "VexoLogger/Logger.h"
#include "api/APIService.h"
#include "api/ResponseDecoding.h"
#include "api/components/UserRequests.h"
#include "common/CommonError.h"
#include "dispatch/MainQueue.h"
#include "identity/creation/CreateIdentityViewModel.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/crypto/SecretBytesTools.h"
#include "identity/records/IdentityServiceHandler.h"
#include "identity/unlock/IdentityKeyOpener.h"
#include "identity/unlock/KeyDerivationQueue.h"
#include "identity/unlock/SecretKeyDecryptionService.h"
#include "identity/unlock/UnlockErrors.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

namespace {

using Step = ResetPasswordFlowStep;

constexpr const char* kTypeName = "ResetMasterPasswordViewModel";
constexpr const char* kFinish = "finishResetMasterPassword()";
constexpr const char* kLegacyFinish = "legacyFinishResetMasterPassword()";
constexpr const char* kBackButton = "didPressBackButton()";

}  // namespace

ResetMasterPasswordViewModel::ResetMasterPasswordViewModel(
    ResetMasterPasswordCollaborators collaborators, QObject* parent)
    : QObject(parent), m_collaborators(std::move(collaborators)) {
    // The toolbox is filled in first because the default identity service below is built from it.
    // The other collaborators may stay null and are checked where they are used.
    if (!m_collaborators.toolbox) {
        m_collaborators.toolbox = std::make_shared<const CryptoToolbox>();
    }
    if (!m_collaborators.identityService) {
        m_collaborators.identityService =
            std::make_shared<IdentityServiceHandler>(*m_collaborators.toolbox);
    }
    if (!m_collaborators.derivationQueue) {
        m_collaborators.derivationQueue = KeyDerivationQueue::shared();
    }
}

ResetMasterPasswordViewModel::~ResetMasterPasswordViewModel() {
    // The service is a collaborator that can outlive this object, so the key it holds is cleared
    // explicitly.
    if (m_collaborators.secretKeyDecryptionService) {
        m_collaborators.secretKeyDecryptionService->clearSecretKey();
    }
}

vexo::Logger& ResetMasterPasswordViewModel::logger() const {
    return m_collaborators.logger ? *m_collaborators.logger : vexo::appLogger();
}

bool ResetMasterPasswordViewModel::newPasswordLongEnough() const {
    // The text is UTF-8, so its byte count can exceed what was typed: "é" alone takes two bytes.
    // The limit is 6 unless the DTO is given another.
    return CreateIdentityViewModel::characterCount(m_dto.newPassword) >=
           m_dto.minimumPasswordLength;
}

bool ResetMasterPasswordViewModel::passwordsEqual() const {
    // Equality alone does not permit a save; finishResetMasterPassword() also checks the length.
    return sameSecret(m_dto.newPassword, m_dto.confirmationPassword);
}

void ResetMasterPasswordViewModel::broadcast(
    const std::function<void(ResetMasterPasswordViewModelDelegate&)>& call) {
    m_delegates.invoke(call);
}

void ResetMasterPasswordViewModel::broadcastLater(
    std::function<void(ResetMasterPasswordViewModelDelegate&)> call) {
    // The call runs from the main queue after the current one has returned, and the view model may
    // be gone by then; the QPointer makes it a no-op in that case.
    QPointer<ResetMasterPasswordViewModel> self(this);
    dispatch::main().async([self, call = std::move(call)] {
        if (self) {
            self->broadcast(call);
        }
    });
}

void ResetMasterPasswordViewModel::setStep(Step step) {
    // Stored before the broadcast, so a delegate that calls back in from its handler already meets
    // the new step.
    m_step = step;
    broadcast([step](auto& delegate) { delegate.resetPasswordFlowStepDidChange(step); });
}

void ResetMasterPasswordViewModel::toCreateStep() {
    // The step goes out first because it makes the flow controller build the new screen; button
    // states sent earlier would come before the screen they describe.
    setStep(Step::createNewPasswordScreen);
    // The new password survives a return from the confirmation step, so forward can be enabled at
    // once. Back is always off here: the recovery key step is not reached again from this one.
    const bool enabled = newPasswordLongEnough();
    broadcast([enabled](auto& delegate) {
        delegate.updateNavigationButtons(false, enabled);
        delegate.updateCreatePasswordButton(enabled);
    });
}

void ResetMasterPasswordViewModel::toConfirmationStep() {
    setStep(Step::confirmNewPasswordScreen);
    const bool equal = passwordsEqual();
    broadcast([equal](auto& delegate) {
        delegate.updateNavigationButtons(true, equal);
        delegate.updateConfirmPasswordButton(equal);
    });
}

void ResetMasterPasswordViewModel::broadcastCurrentState() {
    switch (m_step) {
        case Step::resetMasterPasswordScreen: {
            // Sends the unchanged step again, which makes a newly registered flow controller build
            // its screen.
            setStep(m_step);
            const bool enabled = !m_dto.recoveryKey.empty();
            broadcast(
                [enabled](auto& delegate) { delegate.updateNavigationButtons(true, enabled); });
            return;
        }
        case Step::createNewPasswordScreen:
            toCreateStep();
            return;
        case Step::confirmNewPasswordScreen:
            toConfirmationStep();
            return;
    }
}

void ResetMasterPasswordViewModel::recoveryKeyChanged(const CXSecretBytes& text) {
    m_dto.recoveryKey = text;
    // Any text enables the arrow; whether it is a valid key shows only when it is tried. The
    // stored copy serves the button state, while the unlock receives its key as an argument.
    const bool enabled = !text.empty();
    broadcast([enabled](auto& delegate) { delegate.updateNavigationButtons(true, enabled); });
}

void ResetMasterPasswordViewModel::unlockWithRecoveryKey(const CXSecretBytes& recoveryKey) {
    // A disabled button is not relied on: a second press, an empty key, a later step or a missing
    // service ends here without a broadcast.
    if (m_unlocking || m_saving || recoveryKey.empty() ||
        m_step != Step::resetMasterPasswordScreen || !m_collaborators.secretKeyDecryptionService) {
        return;
    }
    // leaveFlow() does not lower this flag; only the answer does. So no second decryption starts
    // before the first has answered, and a late clearSecretKey() below cannot remove a key opened
    // by a newer attempt.
    m_unlocking = true;
    // Remembered to recognise a late answer: started at generation 4, with leaveFlow() raising it
    // to 5 meanwhile, the outcome no longer matches and its key is cleared.
    const quint64 generation = m_generation;
    broadcast([](auto& delegate) { delegate.showProgress(); });
    QPointer<ResetMasterPasswordViewModel> self(this);
    const auto service = m_collaborators.secretKeyDecryptionService;
    service->decryptSecretKey(
        recoveryKey, [self, service, generation](RecoveryDecryptionOutcome outcome) {
            // The callback captures the service itself, so the opened key can be cleared even when
            // the view model no longer exists.
            if (!self) {
                service->clearSecretKey();
                return;
            }
            // Done before the generation check, since a left flow also needs its overlay hidden
            // and its flag lowered for the next unlock.
            self->m_unlocking = false;
            self->broadcast([](auto& delegate) { delegate.hideProgress(); });
            if (generation != self->m_generation) {
                // The flow was left meanwhile: the key it opened goes at once.
                service->clearSecretKey();
                return;
            }
            if (outcome.succeeded) {
                // The opened key is not passed along; it stays in the service until keyForSave()
                // copies it.
                self->toCreateStep();
                return;
            }
            // The step does not change on failure, so another key can be tried at once.
            const bool decryption = outcome.isDecryptionError;
            self->broadcast(
                [decryption](auto& delegate) { delegate.recoveryKeyUnlockDidFail(decryption); });
        });
}

void ResetMasterPasswordViewModel::newPasswordChanged(const CXSecretBytes& text) {
    m_dto.newPassword = text;
    // Only the length counts here. A confirmation typed earlier is kept and compared again by
    // toConfirmationStep().
    const bool enabled = newPasswordLongEnough();
    broadcast([enabled](auto& delegate) {
        delegate.updateNavigationButtons(false, enabled);
        delegate.updateCreatePasswordButton(enabled);
    });
}

void ResetMasterPasswordViewModel::proceedToConfirmation() {
    // Checked again because the forward arrow also leads here through didPressForwardButton().
    if (m_step == Step::createNewPasswordScreen && newPasswordLongEnough()) {
        toConfirmationStep();
    }
}

void ResetMasterPasswordViewModel::confirmationChanged(const CXSecretBytes& text) {
    m_dto.confirmationPassword = text;
    const bool equal = passwordsEqual();
    broadcast([equal](auto& delegate) {
        delegate.updateNavigationButtons(true, equal);
        delegate.updateConfirmPasswordButton(equal);
    });
}

void ResetMasterPasswordViewModel::didPressForwardButton() {
    switch (m_step) {
        case Step::resetMasterPasswordScreen:
            // The screen owns the typed text and its clean-up, so it is asked to submit; its
            // submitRecoveryKey() is the same path its own button can use.
            broadcast([](auto& delegate) { delegate.recoveryKeyUnlockRequested(); });
            return;
        case Step::createNewPasswordScreen:
            proceedToConfirmation();
            return;
        case Step::confirmNewPasswordScreen:
            finishResetMasterPassword();
            return;
    }
}

void ResetMasterPasswordViewModel::didPressBackButton() {
    switch (m_step) {
        case Step::resetMasterPasswordScreen:
            // The flow is left before delegates hear of the cancel, so they find the texts and key
            // already cleared. If they delete the flow controller in response, its destructor
            // calls leaveFlow() again, which finds nothing left to clear.
            leaveFlow();
            broadcast([](auto& delegate) { delegate.resetMasterPasswordDidCancel(); });
            return;
        case Step::createNewPasswordScreen:
            logger().info("No need to do anything here since back button is disabled",
                          vexo::LogCall{.function = kBackButton});
            return;
        case Step::confirmNewPasswordScreen:
            // The save in progress belongs to this step, so the step is held until the answer
            // arrives.
            if (m_saving) {
                return;
            }
            toCreateStep();
            return;
    }
}

void ResetMasterPasswordViewModel::leaveFlow() {
    // Turns every unlock or save still pending into one of an older flow. m_unlocking and m_saving
    // stay as they are, because the pending answers lower them. Nothing is broadcast; a controller
    // created later learns the step from broadcastCurrentState().
    ++m_generation;
    m_step = Step::resetMasterPasswordScreen;
    m_dto.clear();
    if (m_collaborators.secretKeyDecryptionService) {
        m_collaborators.secretKeyDecryptionService->clearSecretKey();
    }
}

std::optional<CXSecretBytes> ResetMasterPasswordViewModel::keyForSave(std::size_t length,
                                                                      const char* function) {
    // Stays null without a decryption service, which then ends like a missing key.
    const CXSecretBytes* held = m_collaborators.secretKeyDecryptionService
                                    ? &m_collaborators.secretKeyDecryptionService->secretKey()
                                    : nullptr;
    // The size is what tells the two kinds of key apart: each save path passes its own length, so
    // an identity key does not pass for a legacy one. A copy is returned because leaveFlow() can
    // clear the held key while the save runs.
    if (held && held->size() == length) {
        return *held;
    }
    // Encrypting anything else would lock the account out.
    logger().error("The held secret key is missing or not of its kind; nothing is sent",
                   vexo::LogCall{.function = function});
    const CommonError error = CommonError::encryptKeyFailed();
    broadcastLater(
        [error](auto& delegate) { delegate.resetMasterPasswordDidFailedWithError(error); });
    return std::nullopt;
}

// Encrypts on the derivation queue, then continues on the main queue with `send`. `encrypt` runs
// off the main queue, so it must own copies of what it needs and not touch the view model; `send`
// may use `this`, since it is called only after the QPointer check. m_saving is lowered here only
// when nothing is sent; otherwise saveAnswered() lowers it.
template <class Result>
void ResetMasterPasswordViewModel::encryptThenSend(
    CXSecretBytes key, const char* function,
    std::function<Result(const CXSecretBytes& key, const CXSecretBytes& password)> encrypt,
    std::function<void(const Result&, const CXSecretBytes& key, const CXSecretBytes& password,
                       quint64 generation)>
        send) {
    m_saving = true;
    const quint64 generation = m_generation;
    broadcast([](auto& delegate) { delegate.showProgress(); });
    QPointer<ResetMasterPasswordViewModel> self(this);
    // The closure takes its own password, because leaving the flow clears the DTO while the
    // encryption may still be queued or running.
    m_collaborators.derivationQueue->async([self, key = std::move(key),
                                            password = m_dto.confirmationPassword,
                                            encrypt = std::move(encrypt), send = std::move(send),
                                            function, generation]() noexcept {
        // Shared by both closures: filled here, read on the main queue. It stays empty if
        // `encrypt` throws.
        auto result = std::make_shared<std::optional<Result>>();
        std::exception_ptr error;
        // The closure is noexcept, so an escaping exception would end the process. It is carried
        // to the main queue instead, where the logger and delegates are used.
        try {
            *result = encrypt(key, password);
        } catch (...) {
            error = std::current_exception();
        }
        dispatch::main().async([self, result, error, key, password, send, function, generation] {
            if (!self) {
                return;
            }
            // A failed encryption or signing is only logged; the flow stays where it is.
            if (!result->has_value() || generation != self->m_generation) {
                // A flow left during the encryption ends here as well, with nothing sent and, as
                // `error` is null, nothing logged. Leaving after the request has gone out no
                // longer stops the save.
                self->m_saving = false;
                self->broadcast([](auto& delegate) { delegate.hideProgress(); });
                if (error) {
                    self->logger().error(describeError(error).toStdString(),
                                         vexo::LogCall{.function = function});
                }
                return;
            }
            // The first star reads the shared pointer, the second the optional. Progress stays
            // visible and m_saving stays raised until the request is answered.
            send(**result, key, password, generation);
        });
    });
}

void ResetMasterPasswordViewModel::finishResetMasterPassword() {
    // The forward arrow is disabled for unequal texts, but every condition is tested again here,
    // so a repeated press or an early call does nothing.
    if (m_saving || m_unlocking || m_step != Step::confirmNewPasswordScreen ||
        !newPasswordLongEnough() || !passwordsEqual()) {
        return;
    }
    const std::optional<User> user = m_collaborators.settings
                                         ? currentUser(*m_collaborators.settings, logger())
                                         : std::optional<User>();
    // Missing settings also give no user, so that case goes to the legacy path too; it reads the
    // user again and reports the failure to the delegates if there is no keychain either.
    if (!user || !user->identity || !user->identity->keys) {
        logger().error(
            std::string("retrieveUserDataOrIdentityDidFailed in ") + kTypeName + ", trying legacy",
            vexo::LogCall{.function = kFinish});
        legacyFinishResetMasterPassword();
        return;
    }
    // Checked before the save begins, so a refusal leaves m_saving down and shows no progress.
    std::optional<CXSecretBytes> secretKey = keyForSave(kIdentitySecretKeyLength, kFinish);
    if (!secretKey) {
        return;
    }
    // Service, identity and salt are captured by value because the encryption runs on another
    // queue. identity.keys can be dereferenced there: a user without keys has already gone the
    // legacy way.
    encryptThenSend<CofferixIdentity>(
        std::move(*secretKey), kFinish,
        [service = m_collaborators.identityService, identity = *user->identity,
         salt = IdentityKeyOpener::saltOf(*user)](const CXSecretBytes& key,
                                                  const CXSecretBytes& password) {
            return service->reencryptIdentityPrivateKey(identity.id, *identity.keys, key, salt,
                                                        password);
        },
        [this](const CofferixIdentity& updated, const CXSecretBytes& key,
               const CXSecretBytes& password,
               quint64 generation) { sendIdentity(updated, key, password, generation); });
}

// Common sending half of both save paths. `makeRequest` runs before this returns, `store` only
// after a successful answer. Each early failure goes through saveAnswered(), without which
// m_saving would stay raised and block further saves.
void ResetMasterPasswordViewModel::sendSave(
    const std::function<ApiRequest()>& makeRequest, const char* function,
    std::function<void(ResetMasterPasswordViewModel& self, const QByteArray& answer)> store) {
    ApiRequest request;
    try {
        request = makeRequest();
    } catch (const CommonError& error) {
        saveAnswered(&error, function);
        return;
    }
    // No API service is treated like a failed request, so the user gets the same alert and can
    // confirm again.
    if (!m_collaborators.apiService) {
        const CommonError missing = CommonError::unknown();
        saveAnswered(&missing, function);
        return;
    }
    QPointer<ResetMasterPasswordViewModel> self(this);
    m_collaborators.apiService->executeRequest(
        request, nullptr, [self, function, store = std::move(store)](RequestResult result) {
            if (!self) {
                return;
            }
            const auto* failure = std::get_if<CommonError>(&result);
            // Success is tracked even when the flow was left meanwhile, since the password was
            // changed all the same.
            if (!failure && self->m_collaborators.track) {
                self->m_collaborators.track(
                    {EventCategory::manageSettings, EventAction::resetMasterPassSuccess});
            }
            // False means the result holds an error, so std::get below is reached only for an
            // answer with a body.
            if (!self->saveAnswered(failure, function)) {
                return;
            }
            store(*self, std::get<QByteArray>(result));
        });
}

void ResetMasterPasswordViewModel::sendIdentity(const CofferixIdentity& identity,
                                                const CXSecretBytes& secretKey,
                                                const CXSecretBytes& password, quint64 generation) {
    // The request lambda may capture by reference because sendSave() calls it before returning.
    // The second one runs after the answer and therefore owns copies.
    sendSave([&identity] { return ApiRequestUserIdentity::init(identity); }, kFinish,
             [identity, secretKey, password, generation](ResetMasterPasswordViewModel& self,
                                                         const QByteArray&) {
                 // The service holds the new encryption now: the settings follow it, also when
                 // the flow was left meanwhile.
                 if (const std::optional<QByteArray> data = encode(identity, self.logger())) {
                     // settings is not null here: the identity being saved came from a user read
                     // out of it.
                     self.m_collaborators.settings->set(defaultsKeys::currentUserIdentityData,
                                                        *data);
                     if (self.m_collaborators.notifyUserBecameReady) {
                         self.m_collaborators.notifyUserBecameReady();
                     }
                 }
                 // Reached whether or not the record could be encoded, as the service has accepted
                 // the new password either way.
                 self.finishSaved(generation, secretKey, password);
             });
}

void ResetMasterPasswordViewModel::legacyFinishResetMasterPassword() {
    const std::optional<User> user = m_collaborators.settings
                                         ? currentUser(*m_collaborators.settings, logger())
                                         : std::optional<User>();
    // Last place to look for a key record: with neither identity keys nor a keychain there is
    // nothing to encrypt again, and the delegates are told at once.
    if (!user || !user->keychain) {
        broadcast([](auto& delegate) { delegate.retrieveUserDataOrIdentityDidFail(); });
        logger().error(std::string("retrieveUserDataOrKeychainDidFailed in ") + kTypeName,
                       vexo::LogCall{.function = kLegacyFinish});
        return;
    }
    if (m_saving || m_unlocking) {
        return;
    }
    std::optional<CXSecretBytes> secretKey = keyForSave(kLegacySecretKeyLength, kLegacyFinish);
    if (!secretKey) {
        return;
    }
    // Same course as the identity path, but the result is just the encrypted key as a string. The
    // previous keychain is copied for `send`, which needs its guid and may have to store it again.
    encryptThenSend<std::string>(
        std::move(*secretKey), kLegacyFinish,
        [toolbox = m_collaborators.toolbox, salt = IdentityKeyOpener::saltOf(*user)](
            const CXSecretBytes& key, const CXSecretBytes& password) {
            return toolbox->encryptBytesWithPassword(key.bytes(), password, salt);
        },
        [this, keychain = *user->keychain](const std::string& encrypted, const CXSecretBytes& key,
                                           const CXSecretBytes& password, quint64 generation) {
            patchKeychain(keychain, encrypted, key, password, generation);
        });
}

void ResetMasterPasswordViewModel::patchKeychain(const User::Keychain& previous,
                                                 const std::string& encryptedKey,
                                                 const CXSecretBytes& secretKey,
                                                 const CXSecretBytes& password,
                                                 quint64 generation) {
    sendSave(
        [&] {
            // Only the record's guid and the new encrypted key are put into the patch.
            return std::make_shared<const ApiRequestPatchUserKeychain>(previous.guid, encryptedKey);
        },
        kLegacyFinish,
        [previous, encryptedKey, secretKey, password, generation](
            ResetMasterPasswordViewModel& self, const QByteArray& body) {
            const std::optional<User::Keychain> answered =
                decode<User::Keychain>(body, true, self.logger());
            std::optional<QByteArray> stored;
            // Both fields must match what was sent. An answer with the right guid but another
            // encrypted key, for instance, takes the else branch, as does one that cannot be
            // decoded.
            if (answered && answered->guid == previous.guid &&
                answered->encryptedPrivateKey == encryptedKey) {
                // The answer's own bytes are stored, not a new encoding of the decoded record.
                stored = body;
            } else {
                // The next unlock must still read a valid record: the one stored before, with
                // the key the service now holds.
                self.logger().error(
                    "The keychain answer is not the patched record; the stored record is kept "
                    "with the new encrypted key",
                    vexo::LogCall{.function = kLegacyFinish});
                User::Keychain patched = previous;
                patched.encryptedPrivateKey = encryptedKey;
                stored = encode(patched, self.logger());
            }
            // Empty only when encoding the patched record failed; the settings then keep what they
            // had.
            if (stored) {
                self.m_collaborators.settings->set(defaultsKeys::currentUserKeychainData, *stored);
            }
            if (self.m_collaborators.notifyUserBecameReady) {
                self.m_collaborators.notifyUserBecameReady();
            }
            self.finishSaved(generation, secretKey, password);
        });
}

// Ends every save that reached sendSave(), with null for success. Returns whether the caller may
// store the answer.
bool ResetMasterPasswordViewModel::saveAnswered(const CommonError* failure, const char* function) {
    m_saving = false;
    broadcast([](auto& delegate) { delegate.hideProgress(); });
    if (!failure) {
        return true;
    }
    // The secret key stays held, so confirming again sends the same key.
    logger().error(
        "Failed to save the new master password: " + failure->errorDescription().toStdString(),
        vexo::LogCall{.function = function});
    // Without an isConnected callback the device counts as connected. Offline, only the
    // no-internet alert is shown and the request's error stays in the log.
    const bool connected = !m_collaborators.isConnected || m_collaborators.isConnected();
    if (!connected) {
        broadcastLater([](auto& delegate) { delegate.showNoInternetAlert(); });
        return false;
    }
    // Copied because `failure` points into the caller's local or the request result, both gone by
    // the time the queued broadcast runs.
    const CommonError error = *failure;
    broadcastLater(
        [error](auto& delegate) { delegate.resetMasterPasswordDidFailedWithError(error); });
    return false;
}

void ResetMasterPasswordViewModel::finishSaved(quint64 generation, const CXSecretBytes& secretKey,
                                               const CXSecretBytes& password) {
    // The answer has already been stored by the caller at this point. For a left flow only the
    // closing steps are skipped: leaveFlow() has done the clearing, and no screen waits for the
    // finish.
    if (generation != m_generation) {
        return;
    }
    m_step = Step::resetMasterPasswordScreen;
    m_dto.clear();
    // The service is not null here, because the key just saved was copied out of it by
    // keyForSave().
    m_collaborators.secretKeyDecryptionService->clearSecretKey();
    QPointer<ResetMasterPasswordViewModel> self(this);
    // Delegates receive the key and password after the DTO and the service were cleared, so the
    // closure carries its own copies. The flow type is also taken now, as it was when the save
    // ended.
    dispatch::main().async([self, secretKey, password, type = m_flowType] {
        if (self) {
            self->broadcast([&](auto& delegate) {
                delegate.resetMasterPasswordDidFinish(secretKey, password, type);
            });
        }
    });
}

}  // namespace cofferix
