#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "common/analytics/TrackableEvent.h"
#include "foundation/MulticastDelegate.h"
#include "identity/creation/CreateIdentityPasswordDTO.h"
#include "identity/creation/CreateIdentityViewModelDelegate.h"
#include "identity/creation/IdentityCreationFlowStep.h"
#include "identity/records/KeyMaterial.h"
#include "uikit/navigation/NavigationViewDelegate.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class APIServiceProtocol;
class IdentityManaging;
class KeyDerivationQueue;
class PersistentStorage;

// What the identity creation works with; each is made once by the launch and shared.
struct CreateIdentityCollaborators {
    std::shared_ptr<APIServiceProtocol> apiService;
    std::shared_ptr<PersistentStorage> settings;
    std::shared_ptr<IdentityManaging> identityGenerator;
    std::shared_ptr<KeyDerivationQueue> derivationQueue;
    // Asked once after a failed save, to word the alert; unset counts as connected.
    std::function<bool()> isConnected;
    std::function<void()> notifyUserBecameReady;
    std::function<void(const QString& eventName)> sendMarketingEvent;
    std::function<void(const TrackableEvent&)> track;
    vexo::Logger* logger = nullptr;  // the application's when null
};

// The state of the identity creation: master password, confirmation, then the recovery key of
// a freshly made identity, which is posted to the account service, stored in the settings and
// handed to the observers as the clear secret key. The two Argon2id runs of a creation go to the
// derivation queue; a result that comes back after the user left the recovery step is wiped and
// dropped. Made at launch and kept as long as the main view model. GUI thread.
class CreateIdentityViewModel : public QObject, public uikit::NavigationViewDelegate {
    Q_OBJECT
public:
    explicit CreateIdentityViewModel(CreateIdentityCollaborators collaborators,
                                     QObject* parent = nullptr);
    ~CreateIdentityViewModel() override;

    MulticastDelegate<CreateIdentityViewModelDelegate>& delegates() { return m_delegates; }
    const CreateIdentityPasswordDTO& createIdentityPasswordDTO() const { return m_dto; }
    IdentityCreationFlowStep identityCreationFlowStep() const { return m_step; }
    // The identity made for the recovery key on screen; none while it is being made.
    const IdentityWrapper* identityWrapper() const { return m_identityWrapper.get(); }
    bool isGeneratingKeys() const { return m_generating; }
    bool isSaving() const { return m_saving; }

    // User-perceived characters of UTF-8 text.
    static int characterCount(const CXSecretBytes& text);

    void updatePassword(const CXSecretBytes& text);
    void continueFromPassword();
    void updateConfirmation(const CXSecretBytes& text);
    void continueFromConfirmation();
    void updateRecoveryConfirmation(bool bothTicked);

    // Makes a new identity on the derivation queue; `done` runs on the GUI thread when its result
    // (an identity or a failure) is in place, not when the result was dropped.
    void generateKeys(std::function<void()> done = {});
    void createUserIdentity();
    // The recovery step's screen went: its identity and key are wiped.
    void dropGeneratedIdentity();
    // The flow controller's view loaded: the current step and the navigation state.
    void broadcastCurrentState();
    // The flow was left (sign-out, another screen): texts and key material are wiped and the
    // flow starts again on the password step.
    void reset();

    void didPressBackButton() override;
    void didPressForwardButton() override;

    // The view model's two rules: at least 6 characters; both texts exactly equal.
    bool passwordLongEnough() const;
    bool passwordsEqual() const;

private:
    void setStep(IdentityCreationFlowStep step);
    void toConfirmationStep();
    void toRecoveryStep();
    void broadcast(const std::function<void(CreateIdentityViewModelDelegate&)>& call);
    void broadcastLater(std::function<void(CreateIdentityViewModelDelegate&)> call);
    void sendSaveRequest(std::shared_ptr<IdentityWrapper> wrapper);
    void confirmStoredIdentity(std::shared_ptr<IdentityWrapper> wrapper, bool conflict);
    void identitySaved(const std::shared_ptr<IdentityWrapper>& wrapper);
    void identityNotSaved(const QString& reason);
    vexo::Logger& logger() const;

    CreateIdentityCollaborators m_collaborators;
    MulticastDelegate<CreateIdentityViewModelDelegate> m_delegates;
    CreateIdentityPasswordDTO m_dto;
    IdentityCreationFlowStep m_step = IdentityCreationFlowStep::createMasterPasswordScreen;
    std::shared_ptr<IdentityWrapper> m_identityWrapper;
    // Tells a derivation's result whether it is still the one the user waits for.
    quint64 m_generation = 0;
    bool m_generating = false;
    bool m_saving = false;
};

}  // namespace cofferix
