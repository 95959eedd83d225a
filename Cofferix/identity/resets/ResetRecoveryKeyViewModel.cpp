/*
 * Runs the recovery-key reset as a short queue of steps whose front is the current one. Unlocking
 * yields the secret key, the derivation queue makes a new recovery key and an updated identity
 * from it, and the upload sends that identity to the service and then stores it in the settings.
 * Finishing a step removes it and announces the next, or the end of the flow once none is left.
 * Work that answers later carries the generation it began with, so an answer to an abandoned flow
 * can't move or fill a newer one.
 */
#include "identity/resets/ResetRecoveryKeyViewModel.h"

#include <QPointer>

#include "VexoLogger/Logger.h"
#include "api/APIService.h"
#include "api/ResponseDecoding.h"
#include "api/components/UserRequests.h"
#include "common/CommonError.h"
#include "dispatch/MainQueue.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/records/IdentityServiceHandler.h"
#include "identity/records/RecoveryKeyMaker.h"
#include "identity/unlock/IdentityKeyOpener.h"
#include "identity/unlock/KeyDerivationQueue.h"
#include "identity/unlock/UnlockErrors.h"
#include "identity/unlock/Unlockable.h"
#include "rx/Scheduler.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

namespace {

using RecoveryStep = ResetRecoveryKeyFlowStep;

constexpr const char* kGenerate = "generateUpdatedIdentity()";

// Keeps an error that already is a CommonError and wraps the description of anything else, so
// delegates receive a single error type.
CommonError asCommonError(const std::exception_ptr& error) {
    return commonErrorOf(error).value_or(CommonError::custom(describeError(error)));
}

}  // namespace

UnlockMasterViewModel ResetRecoveryViewModel::texts() {
    return {uikit::localizedString(QStringLiteral("recovery_master_title")),
            uikit::localizedString(QStringLiteral("recovery_master_subtitle")), false, false};
}

ResetRecoveryKeyViewModel::ResetRecoveryKeyViewModel(ResetRecoveryKeyCollaborators collaborators,
                                                     QObject* parent)
    : QObject(parent), m_collaborators(std::move(collaborators)) {
    // The toolbox has to be settled first, because the default identity service is built from it.
    if (!m_collaborators.toolbox) {
        m_collaborators.toolbox = std::make_shared<const CryptoToolbox>();
    }
    if (!m_collaborators.identityService) {
        m_collaborators.identityService =
            std::make_shared<const IdentityServiceHandler>(*m_collaborators.toolbox);
    }
    if (!m_collaborators.derivationQueue) {
        m_collaborators.derivationQueue = KeyDerivationQueue::shared();
    }
}

ResetRecoveryKeyViewModel::~ResetRecoveryKeyViewModel() = default;

vexo::Logger& ResetRecoveryKeyViewModel::logger() const {
    return m_collaborators.logger ? *m_collaborators.logger : vexo::appLogger();
}

void ResetRecoveryKeyViewModel::broadcast(
    const std::function<void(ResetRecoveryKeyViewModelDelegate&)>& call) {
    m_delegates.invoke(call);
}

// Delivers on a later turn of the main queue, so a delegate isn't called back from inside the call
// it is still making, and nothing is delivered once the view model is gone.
void ResetRecoveryKeyViewModel::broadcastLater(
    std::function<void(ResetRecoveryKeyViewModelDelegate&)> call) {
    QPointer<ResetRecoveryKeyViewModel> self(this);
    dispatch::main().async([self, call = std::move(call)] {
        if (self) {
            self->broadcast(call);
        }
    });
}

// Starts with two entries: completing the first leaves recoveryPresentation in front, and
// completing the second empties the list, which showNextStep takes as the end of the flow.
void ResetRecoveryKeyViewModel::setUpSteps() {
    m_steps = {RecoveryStep::masterPassCollection, RecoveryStep::recoveryPresentation};
}

// Only announces the front step without removing it, so a repeated call shows the same step again.
// The held secrets are dropped before the delegates hear of the end.
void ResetRecoveryKeyViewModel::showNextStep() {
    if (!m_steps.empty()) {
        const RecoveryStep step = m_steps.front();
        broadcast([step](auto& delegate) { delegate.showStep(step); });
        return;
    }
    dropHeldData();
    broadcast([](auto& delegate) { delegate.flowDidFinish(); });
}

// The step is removed at once but the next is shown later. If abandonFlow runs in between, the
// generation check stops the queued block; without it the cleared list would look like a finished
// flow and flowDidFinish would be sent. A call with no steps left is ignored, so the end isn't
// announced again.
void ResetRecoveryKeyViewModel::completeCurrentStep() {
    if (m_steps.empty()) {
        return;
    }
    m_steps.erase(m_steps.begin());
    QPointer<ResetRecoveryKeyViewModel> self(this);
    const quint64 generation = m_generation;
    dispatch::main().async([self, generation] {
        if (self && self->m_generation == generation) {
            self->showNextStep();
        }
    });
}

// Raising the generation makes answers still on their way stale. m_unlocking and m_saving stay as
// they are until those answers arrive, so a flow opened meanwhile can't start a second unlock or
// save beside the old one.
void ResetRecoveryKeyViewModel::abandonFlow() {
    ++m_generation;
    m_steps.clear();
    dropHeldData();
}

void ResetRecoveryKeyViewModel::dropHeldData() {
    m_secretKey.reset();
    m_generatedRecoveryKey.reset();
    m_updatedIdentity.reset();
}

// Ignored while an unlock is running or when the password step isn't in front, so a double press
// starts one unlock.
void ResetRecoveryKeyViewModel::unlock(const CXSecretBytes& password) {
    if (m_unlocking || m_steps.empty() || m_steps.front() != RecoveryStep::masterPassCollection) {
        return;
    }
    QPointer<ResetRecoveryKeyViewModel> self(this);
    const quint64 generation = m_generation;
    // Shared by the missing-service case and the subscription's error. Progress is hidden even for
    // an abandoned flow, since the overlay was shown for this unlock, but the failure is reported
    // only to the flow that asked.
    const auto failed = [self, generation](rx::Error error) {
        if (!self) {
            return;
        }
        self->m_unlocking = false;
        self->broadcast([](auto& delegate) { delegate.hideProgress(); });
        if (generation == self->m_generation) {
            self->broadcast([error](auto& delegate) { delegate.unlockDidFail(error); });
        }
    };
    if (!m_collaborators.unlockService) {
        failed(std::make_exception_ptr(CommonError::userNotFound()));
        return;
    }
    m_unlocking = true;
    broadcast([](auto& delegate) { delegate.showProgress(); });
    m_unlocks.subscribe(
        m_collaborators.unlockService->unlock(password, ActionSelectedFrom::mainApp)
            .observeOn(rx::MainScheduler()),
        [self, generation](const CXSecretBytes& key) {
            if (!self) {
                return;
            }
            // The flow was left while the password was being checked: the key is not kept, and
            // only the flag and the overlay are cleared.
            if (generation != self->m_generation) {
                self->m_unlocking = false;
                self->broadcast([](auto& delegate) { delegate.hideProgress(); });
                return;
            }
            // Must be stored before the next call, which reads m_secretKey and reports missing
            // user data without it.
            self->m_secretKey = key;
            // The recovery-key screen comes once the key is there or has failed.
            self->generateUpdatedIdentity([self, generation] {
                self->m_unlocking = false;
                self->broadcast([](auto& delegate) { delegate.hideProgress(); });
                self->completeCurrentStep();
            });
        },
        failed);
}

// Makes the new recovery key off the GUI thread. `done` runs after success, after missing user
// data and after a failed generation, so the caller can always clear its progress; it is skipped
// only when the flow was abandoned or the view model is gone.
void ResetRecoveryKeyViewModel::generateUpdatedIdentity(std::function<void()> done) {
    const std::optional<User> user = m_collaborators.settings
                                         ? currentUser(*m_collaborators.settings, logger())
                                         : std::optional<User>();
    if (!user || !user->identity || !user->identity->keys || !m_secretKey) {
        broadcast([](auto& delegate) { delegate.userDataMissing(); });
        if (done) {
            done();
        }
        return;
    }
    struct Made {
        std::optional<RecoveryKey> key;
        std::optional<CofferixIdentity> identity;
        std::exception_ptr error;
    };
    // Filled on the derivation queue and read only in the block queued to the main thread
    // afterwards, so the two threads don't touch it at the same time.
    auto made = std::make_shared<Made>();
    QPointer<ResetRecoveryKeyViewModel> self(this);
    const quint64 generation = m_generation;
    // The job works on its own copies of the identity, salt and secret key, so abandonFlow may
    // drop the members while it runs. `self` is looked at only back on the main thread.
    m_collaborators.derivationQueue->async(
        [self, made, done = std::move(done), generation, toolbox = m_collaborators.toolbox,
         handler = m_collaborators.identityService, identity = *user->identity,
         salt = IdentityKeyOpener::saltOf(*user), secretKey = *m_secretKey]() noexcept {
            try {
                made->key = makeRecoveryKey(*toolbox, secretKey, salt);
                made->identity = handler->replaceRecoveryKey(identity.id, *identity.keys, secretKey,
                                                             made->key->encryptedKey);
            } catch (...) {
                made->error = std::current_exception();
            }
            dispatch::main().async([self, made, done, generation] {
                // `done` isn't called on this path, so the flag and overlay that unlock set are
                // cleared here instead.
                if (!self || generation != self->m_generation) {
                    // Left meanwhile: the new key goes with `made`.
                    if (self) {
                        self->m_unlocking = false;
                        self->broadcast([](auto& delegate) { delegate.hideProgress(); });
                    }
                    return;
                }
                if (made->key) {
                    self->m_generatedRecoveryKey = std::move(made->key);
                }
                if (made->identity) {
                    self->m_updatedIdentity = std::move(made->identity);
                }
                // A failure is reported but doesn't hold the flow back: `done` still runs below.
                if (made->error) {
                    const CommonError error = asCommonError(made->error);
                    self->logger().error("Recovery key creation failed with error: " +
                                             error.errorDescription().toStdString(),
                                         vexo::LogCall{.function = kGenerate});
                    self->broadcast(
                        [&error](auto& delegate) { delegate.recoveryKeyGenerationDidFail(error); });
                }
                if (done) {
                    done();
                }
            });
        });
}

// One save at a time. A missing identity, missing keys, no service or a request that can't be
// built is reported through identityUpdateDidFail without showing progress.
void ResetRecoveryKeyViewModel::uploadUpdatedIdentity(std::optional<CofferixIdentity> identity) {
    if (m_saving) {
        return;
    }
    if (!identity || !identity->keys || !m_collaborators.apiService) {
        const CommonError error = CommonError::failedToGenerateIdentity();
        broadcastLater([error](auto& delegate) { delegate.identityUpdateDidFail(error); });
        return;
    }
    ApiRequest request;
    try {
        request = ApiRequestUserIdentity::init(*identity);
    } catch (const CommonError& error) {
        broadcastLater([error](auto& delegate) { delegate.identityUpdateDidFail(error); });
        return;
    }
    // Set only after the checks above, whose early returns would otherwise leave it true and block
    // later saves.
    m_saving = true;
    broadcast([](auto& delegate) { delegate.showProgress(); });
    QPointer<ResetRecoveryKeyViewModel> self(this);
    const quint64 generation = m_generation;
    m_collaborators.apiService->executeRequest(
        request, nullptr, [self, sent = *identity, generation](RequestResult result) {
            if (!self) {
                return;
            }
            self->m_saving = false;
            self->broadcast([](auto& delegate) { delegate.hideProgress(); });
            // A failed save returns before completeCurrentStep, so the presentation step stays in
            // front and the upload can be tried again. An abandoned flow isn't told.
            if (const auto* failure = std::get_if<CommonError>(&result)) {
                if (generation == self->m_generation) {
                    const CommonError error = *failure;
                    self->broadcastLater(
                        [error](auto& delegate) { delegate.identityUpdateDidFail(error); });
                }
                return;
            }
            // The service holds the new key now: the settings follow it even when the window
            // was closed meanwhile.
            PersistentStorage& settings = *self->m_collaborators.settings;
            if (const std::optional<QByteArray> data = encode(sent, self->logger())) {
                // Stored before the ready notification, so whoever reacts to it by reading the
                // settings finds the new identity.
                settings.set(defaultsKeys::currentUserIdentityData, *data);
                if (self->m_collaborators.notifyUserBecameReady) {
                    self->m_collaborators.notifyUserBecameReady();
                }
            }
            settings.set(defaultsKeys::showOnboarding, false);
            settings.set(defaultsKeys::addFirstFileToolTipShown, true);
            if (self->m_collaborators.track) {
                self->m_collaborators.track(
                    {EventCategory::manageSettings, EventAction::resetRecoveryKeySuccess});
            }
            // The settings were updated in either case, but a stale answer must not remove a step
            // from a flow opened since.
            if (generation == self->m_generation) {
                self->completeCurrentStep();
            }
        });
}

}  // namespace cofferix
