/*
 * Drives the identity creation through its three steps and saves the result. Each step change goes
 * through setStep(), whose broadcast makes the controller swap screens; the recovery screen then
 * calls generateKeys(), which works on the derivation queue and returns to the GUI thread.
 * createUserIdentity() posts that identity, and the answer, sometimes after a second read, ends in
 * identitySaved() or identityNotSaved(). m_generation tells a current derivation from a stale one,
 * and m_saving holds off a second post. The key material sits in m_identityWrapper, which a
 * running request shares, so wiping it there wipes it for both.
 */
#include "identity/creation/CreateIdentityViewModel.h"

#include <QPointer>
#include <QTextBoundaryFinder>

#include "VexoLogger/Logger.h"
#include "account/records/User.h"
#include "api/APIService.h"
#include "api/ResponseDecoding.h"
#include "api/components/UserRequests.h"
#include "common/CommonError.h"
#include "dispatch/MainQueue.h"
#include "identity/crypto/SecretBytesTools.h"
#include "identity/records/IdentityServiceHandler.h"
#include "identity/unlock/KeyDerivationQueue.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

namespace {

using Step = IdentityCreationFlowStep;

constexpr const char* kGenerateKeys = "generateKeys()";
constexpr const char* kCreateUserIdentity = "createUserIdentity()";
constexpr const char* kBackButton = "didPressBackButton()";

// A text view of the UTF-8 bytes, wiped before it goes.
class TransientText {
public:
    explicit TransientText(const CXSecretBytes& utf8)
        : m_text(QString::fromUtf8(utf8.text().data(), static_cast<int>(utf8.size()))) {}
    // QString shares its buffer between copies, and fill() on a shared one would detach and wipe
    // only a new buffer. No copy may therefore outlive this object.
    ~TransientText() { m_text.fill(QChar(0)); }
    TransientText(const TransientText&) = delete;
    TransientText& operator=(const TransientText&) = delete;
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// The identity the service holds is the one sent: same key id and public key.
bool holdsSameKeys(const std::optional<CofferixIdentity>& stored, const IdentityWrapper& sent) {
    // A missing identity, or one without keys on either side, counts as different. Undecodable
    // answers thus never pass as a match.
    return stored && stored->id == sent.identity.id && stored->keys && sent.identity.keys &&
           stored->keys->identityKeyId == sent.identity.keys->identityKeyId &&
           stored->keys->publicKey == sent.identity.keys->publicKey;
}

std::optional<CofferixIdentity> decodedIdentity(const QByteArray& body) {
    // The POST answers the identity, the read a list of them.
    return CofferixIdentity::decodeStored(
        std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
}

}  // namespace

CreateIdentityViewModel::CreateIdentityViewModel(CreateIdentityCollaborators collaborators,
                                                 QObject* parent)
    : QObject(parent), m_collaborators(std::move(collaborators)) {
    // Only the generator and the queue get defaults here, so generateKeys() can use them
    // unchecked. The other collaborators may stay null and are tested where they are used.
    if (!m_collaborators.identityGenerator) {
        m_collaborators.identityGenerator = std::make_shared<IdentityServiceHandler>();
    }
    if (!m_collaborators.derivationQueue) {
        m_collaborators.derivationQueue = KeyDerivationQueue::shared();
    }
}

CreateIdentityViewModel::~CreateIdentityViewModel() {
    if (m_identityWrapper) {
        m_identityWrapper->clear();
    }
}

vexo::Logger& CreateIdentityViewModel::logger() const {
    return m_collaborators.logger ? *m_collaborators.logger : vexo::appLogger();
}

// Counts grapheme clusters, not bytes or UTF-16 units: "e" followed by a combining acute accent is
// one character, although it takes three bytes. Five plain letters and one emoji make 6 and meet
// the minimum of 6.
int CreateIdentityViewModel::characterCount(const CXSecretBytes& text) {
    const TransientText transient(text);
    // Declared after `transient`, so the finder and its share of the text are gone before the
    // destructor wipes the buffer.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, transient.text());
    int count = 0;
    // toNextBoundary() gives -1 once the end is passed, so empty text counts 0.
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

bool CreateIdentityViewModel::passwordLongEnough() const {
    return characterCount(m_dto.password) >= m_dto.minimumPasswordLength;
}

bool CreateIdentityViewModel::passwordsEqual() const {
    return sameSecret(m_dto.password, m_dto.confirmationPassword);
}

void CreateIdentityViewModel::broadcast(
    const std::function<void(CreateIdentityViewModelDelegate&)>& call) {
    m_delegates.invoke(call);
}

void CreateIdentityViewModel::broadcastLater(
    std::function<void(CreateIdentityViewModelDelegate&)> call) {
    // The view model may be deleted before the queue gets to the call. `call` runs after the
    // caller has returned, so it must not capture the caller's locals by reference.
    QPointer<CreateIdentityViewModel> self(this);
    dispatch::main().async([self, call = std::move(call)] {
        if (self) {
            self->broadcast(call);
        }
    });
}

void CreateIdentityViewModel::setStep(Step step) {
    // Leaving the recovery step wipes its identity before anyone hears of the new step. The old
    // screen's leave() may ask for the same again during the broadcast, which is harmless.
    if (m_step == Step::recoveryPresentation && step != Step::recoveryPresentation) {
        dropGeneratedIdentity();
    }
    // Set before the broadcast, because a screen made in response may call generateKeys(), whose
    // result is accepted only while m_step is the recovery step.
    m_step = step;
    broadcast([step](auto& delegate) { delegate.identityCreationStepChanged(step); });
}

void CreateIdentityViewModel::updatePassword(const CXSecretBytes& text) {
    m_dto.password = text;
    const bool enabled = passwordLongEnough();
    broadcast([enabled](auto& delegate) {
        // The first step has nothing to go back to, hence the fixed false. With the minimum of 6,
        // a fifth character still sends false for forward and the sixth sends true.
        delegate.navigationButtonsChanged(false, enabled);
        delegate.passwordContinueEnabledChanged(enabled);
    });
}

void CreateIdentityViewModel::continueFromPassword() {
    setStep(Step::confirmPasswordScreen);
    const bool equal = passwordsEqual();
    // Sent after the step change, so the buttons end up describing the new step. A confirmation
    // kept from an earlier visit may already match and enable forward at once.
    broadcast([equal](auto& delegate) { delegate.navigationButtonsChanged(true, equal); });
}

void CreateIdentityViewModel::updateConfirmation(const CXSecretBytes& text) {
    m_dto.confirmationPassword = text;
    const bool equal = passwordsEqual();
    broadcast([equal](auto& delegate) {
        delegate.navigationButtonsChanged(true, equal);
        delegate.confirmationContinueEnabledChanged(equal);
    });
}

void CreateIdentityViewModel::continueFromConfirmation() {
    setStep(Step::recoveryPresentation);
    const bool selected = m_dto.isCheckboxSelected;
    broadcast([selected](auto& delegate) { delegate.navigationButtonsChanged(true, selected); });
}

void CreateIdentityViewModel::updateRecoveryConfirmation(bool bothTicked) {
    m_dto.isCheckboxSelected = bothTicked;
    broadcast(
        [bothTicked](auto& delegate) { delegate.navigationButtonsChanged(true, bothTicked); });
}

void CreateIdentityViewModel::toConfirmationStep() {
    // Each visit to the recovery step makes a new key, so an acknowledgement given for an earlier
    // one must not carry over.
    m_dto.isCheckboxSelected = false;
    setStep(Step::confirmPasswordScreen);
    const bool equal = passwordsEqual();
    broadcast([equal](auto& delegate) {
        delegate.navigationButtonsChanged(true, equal);
        delegate.confirmationContinueEnabledChanged(equal);
    });
}

void CreateIdentityViewModel::broadcastCurrentState() {
    // Both values are taken before the broadcast, so every delegate gets the same ones even if an
    // earlier delegate changes the state.
    const Step step = m_step;
    const bool enabled = passwordLongEnough();
    broadcast([step, enabled](auto& delegate) {
        delegate.identityCreationStepChanged(step);
        delegate.navigationButtonsChanged(false, enabled);
        delegate.passwordContinueEnabledChanged(enabled);
    });
}

void CreateIdentityViewModel::didPressBackButton() {
    switch (m_step) {
        case Step::createMasterPasswordScreen:
            logger().info("No need to do anything here since back button is disabled",
                          vexo::LogCall{.function = kBackButton});
            return;
        case Step::confirmPasswordScreen: {
            setStep(Step::createMasterPasswordScreen);
            const bool enabled = passwordLongEnough();
            broadcast([enabled](auto& delegate) {
                delegate.navigationButtonsChanged(false, enabled);
                delegate.passwordContinueEnabledChanged(enabled);
            });
            return;
        }
        case Step::recoveryPresentation:
            // The identity being posted may already be at the service: its key stays until the
            // answer has come.
            if (m_saving) {
                return;
            }
            toConfirmationStep();
            return;
    }
}

void CreateIdentityViewModel::didPressForwardButton() {
    switch (m_step) {
        case Step::createMasterPasswordScreen:
            // The rules are tested again here, so a press that arrives while the button should be
            // disabled changes nothing.
            if (passwordLongEnough()) {
                toConfirmationStep();
            }
            return;
        case Step::confirmPasswordScreen:
            if (passwordsEqual()) {
                continueFromConfirmation();
            }
            return;
        case Step::recoveryPresentation:
            if (m_dto.isCheckboxSelected) {
                createUserIdentity();
            }
            return;
    }
}

void CreateIdentityViewModel::generateKeys(std::function<void()> done) {
    // Makes any derivation still running stale. Its result will be wiped on arrival, even if it
    // comes in before the new one.
    const quint64 generation = ++m_generation;
    if (m_identityWrapper) {
        m_identityWrapper->clear();
        m_identityWrapper.reset();
    }
    const std::optional<User> user =
        m_collaborators.settings ? currentUser(*m_collaborators.settings) : std::optional<User>();
    QPointer<CreateIdentityViewModel> self(this);
    // Reports a failure on the GUI thread: the delegates hear of it first, then `done` runs. An
    // empty reason means that nothing is logged.
    const auto failed = [self, done](const QString& reason) {
        if (!self) {
            return;
        }
        if (!reason.isEmpty()) {
            self->logger().error(("Failed to create identity, error: " + reason).toStdString(),
                                 vexo::LogCall{.function = kGenerateKeys});
        }
        self->broadcast([](auto& delegate) { delegate.identityGenerationFailed(); });
        if (done) {
            done();
        }
    };
    if (!user) {
        // Queued rather than called directly, so the delegates and `done` run only after
        // generateKeys() has returned, as they do for a derivation.
        dispatch::main().async([failed] { failed(QString()); });
        return;
    }
    if (!user->uuid) {
        const QString reason = CommonError::userNotFound().errorDescription();
        dispatch::main().async([failed, reason] { failed(reason); });
        return;
    }
    m_generating = true;
    auto job = std::make_shared<std::optional<IdentityWrapper>>();
    auto error = std::make_shared<QString>();
    // The worker gets its own reference to the generator and copies of the inputs, so it never
    // reads the view model, which belongs to the GUI thread.
    const std::shared_ptr<IdentityManaging> generator = m_collaborators.identityGenerator;
    m_collaborators.derivationQueue->async([self, generator, job, error, generation, done, failed,
                                            password = m_dto.confirmationPassword,
                                            uuid = *user->uuid, salt = user->salt]() noexcept {
        // The job is noexcept, so an exception that escaped would end the process. Failures are
        // carried to the GUI thread as text instead.
        try {
            *job = generator->createIdentity(password, uuid, salt);
        } catch (const std::exception& caught) {
            *error = QString::fromUtf8(caught.what());
        } catch (...) {
            *error = CommonError::unknown().errorDescription();
        }
        dispatch::main().async([self, job, error, generation, done, failed] {
            // For example, the first derivation gets generation 1; going back raises the counter
            // to at least 2, and returning raises it again. The first result still carries 1 and
            // is wiped, though the step is the recovery step once more.
            const bool current = self && self->m_generation == generation &&
                                 self->m_step == Step::recoveryPresentation;
            if (!current) {
                if (job->has_value()) {
                    (*job)->clear();
                }
                return;
            }
            // Cleared only for the current result: a stale one must not report a newer derivation
            // as finished.
            self->m_generating = false;
            if (!job->has_value()) {
                failed(error->isEmpty() ? CommonError::unknown().errorDescription() : *error);
                return;
            }
            // In place before `done` runs, since the screen reads the recovery key from it then.
            self->m_identityWrapper = std::make_shared<IdentityWrapper>(std::move(**job));
            job->reset();
            if (done) {
                done();
            }
        });
    });
}

void CreateIdentityViewModel::dropGeneratedIdentity() {
    // A queued or running derivation is not cancelled; the new number makes its result be wiped
    // when it arrives.
    ++m_generation;
    m_generating = false;
    if (m_identityWrapper) {
        m_identityWrapper->clear();
        m_identityWrapper.reset();
    }
}

void CreateIdentityViewModel::reset() {
    dropGeneratedIdentity();
    m_dto.clear();
    m_saving = false;
    // Set directly and without a broadcast, so screens are not switched here;
    // broadcastCurrentState() tells a newly loaded view where the flow stands.
    m_step = Step::createMasterPasswordScreen;
}

void CreateIdentityViewModel::createUserIdentity() {
    // A second press during a save is ignored silently. With no identity, because it is still
    // being made or its generation failed, the observers get a save failure instead.
    if (!m_identityWrapper || m_saving) {
        if (!m_saving) {
            broadcastLater([](auto& delegate) { delegate.identitySaveFailed(); });
        }
        return;
    }
    m_saving = true;
    broadcast([](auto& delegate) { delegate.identitySaveStarted(); });
    sendSaveRequest(m_identityWrapper);
}

void CreateIdentityViewModel::sendSaveRequest(std::shared_ptr<IdentityWrapper> wrapper) {
    ApiRequestUserIdentity::Pointer request;
    try {
        // Throws a CommonError if the request can't be built; the save then ends as a failure with
        // nothing sent.
        request = ApiRequestUserIdentity::create(wrapper->identity);
    } catch (const CommonError& error) {
        identityNotSaved(error.errorDescription());
        return;
    }
    QPointer<CreateIdentityViewModel> self(this);
    const std::shared_ptr<APIServiceProtocol> api = m_collaborators.apiService;
    if (!api) {
        identityNotSaved(CommonError::unknown().errorDescription());
        return;
    }
    // The callback holds its own reference to the wrapper, so the answer is compared with the
    // identity that was sent, even if m_identityWrapper has been replaced by then.
    api->executeRequest(request, nullptr, [self, wrapper](RequestResult result) {
        if (!self) {
            return;
        }
        if (const auto* body = std::get_if<QByteArray>(&result)) {
            // A 2xx whose answer is not the identity sent is checked against the stored one.
            if (holdsSameKeys(decodedIdentity(*body), *wrapper)) {
                self->identitySaved(wrapper);
            } else {
                self->confirmStoredIdentity(wrapper, false);
            }
            return;
        }
        const CommonError& error = std::get<CommonError>(result);
        // A conflict may be the work of an earlier attempt: the service stored the identity but
        // its answer was lost, and the retry gets 409. Reading the stored identity tells that
        // case, a success, from an account with different keys.
        if (error.responseStatus() == 409) {
            self->confirmStoredIdentity(wrapper, true);
            return;
        }
        self->identityNotSaved(error.errorDescription());
    });
}

void CreateIdentityViewModel::confirmStoredIdentity(std::shared_ptr<IdentityWrapper> wrapper,
                                                    bool conflict) {
    QPointer<CreateIdentityViewModel> self(this);
    // m_saving stays true during this read, so no further post can start. The service pointer was
    // tested in sendSaveRequest().
    m_collaborators.apiService->executeRequest(
        ApiRequestUserIdentity::read(), nullptr, [self, wrapper, conflict](RequestResult result) {
            if (!self) {
                return;
            }
            const auto* body = std::get_if<QByteArray>(&result);
            if (!body) {
                // Without the stored identity nothing is proven, so a failed read counts as not
                // saved.
                self->identityNotSaved(std::get<CommonError>(result).errorDescription());
                return;
            }
            if (holdsSameKeys(decodedIdentity(*body), *wrapper)) {
                self->identitySaved(wrapper);
                return;
            }
            // `conflict` only chooses the reason for the log; the outcome is the same.
            self->identityNotSaved(conflict
                                       ? QStringLiteral("the account has another identity")
                                       : QStringLiteral("the answer is not the identity sent"));
        });
}

void CreateIdentityViewModel::identityNotSaved(const QString& reason) {
    // m_identityWrapper is kept, so trying again from the same screen posts the same keys, which
    // lets a 409 be recognised as our own identity.
    m_saving = false;
    broadcastLater([](auto& delegate) { delegate.identitySaveFinished(); });
    const bool connected = !m_collaborators.isConnected || m_collaborators.isConnected();
    // Offline, the observers get the connection alert in place of the general failure, and no
    // error is logged.
    if (!connected) {
        broadcastLater([](auto& delegate) { delegate.identitySaveOffline(); });
        return;
    }
    broadcastLater([](auto& delegate) { delegate.identitySaveFailed(); });
    logger().error(("Failed to save keys: " + reason).toStdString(),
                   vexo::LogCall{.function = kCreateUserIdentity});
}

void CreateIdentityViewModel::identitySaved(const std::shared_ptr<IdentityWrapper>& wrapper) {
    m_saving = false;
    PersistentStorage* settings = m_collaborators.settings.get();
    if (settings && currentUser(*settings) && m_collaborators.sendMarketingEvent) {
        m_collaborators.sendMarketingEvent(QStringLiteral("masterPassCreateSuccess"));
    }
    if (m_collaborators.track) {
        m_collaborators.track(
            {EventCategory::userOnboarding, EventAction::masterPassCreateSuccess});
    }
    broadcastLater([](auto& delegate) { delegate.identitySaveFinished(); });
    if (settings) {
        if (const std::optional<QByteArray> data = encode(wrapper->identity)) {
            settings->set(defaultsKeys::currentUserIdentityData, *data);
            if (m_collaborators.notifyUserBecameReady) {
                // Called after the identity is in the settings, so a listener can already read it
                // there.
                m_collaborators.notifyUserBecameReady();
            }
        }
        settings->set(defaultsKeys::showOnboarding, true);
        settings->set(defaultsKeys::addFirstFileToolTipShown, false);
    }
    // The texts go at once; the key goes once the observers have had it.
    m_dto.clear();
    QPointer<CreateIdentityViewModel> self(this);
    dispatch::main().async([self, wrapper] {
        // A flow left meanwhile has wiped the key: nothing to unlock with.
        if (self && !wrapper->generatedKeys.privateKey.empty()) {
            const CXSecretBytes& secretKey = wrapper->generatedKeys.privateKey;
            // A direct broadcast, since the lambda refers to the key inside `wrapper`, which is
            // wiped right after. An observer that needs the key longer must take its own copy
            // during the call.
            self->broadcast([&](auto& delegate) { delegate.identityCreated(secretKey); });
        }
        wrapper->clear();
        // An observer may have led to a new identity or a reset in the meantime; only the wrapper
        // just wiped is released.
        if (self && self->m_identityWrapper == wrapper) {
            self->m_identityWrapper.reset();
        }
    });
}

}  // namespace cofferix
