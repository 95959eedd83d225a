#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "account/records/User.h"
#include "api/ApiRequestable.h"
#include "common/analytics/TrackableEvent.h"
#include "foundation/MulticastDelegate.h"
#include "identity/resets/ResetMasterPasswordDTO.h"
#include "uikit/navigation/NavigationViewDelegate.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class APIServiceProtocol;
class CommonError;
class CryptoToolbox;
class IdentitySecretKeyManaging;
class KeyDerivationQueue;
class PersistentStorage;
class SecretKeyDecryptionServiceProtocol;

// The observers of the master-password reset: its screens, the flow's container and the main
// view model. Every requirement does nothing unless overridden. GUI thread.
class ResetMasterPasswordViewModelDelegate {
public:
    virtual ~ResetMasterPasswordViewModelDelegate() = default;

    virtual void resetPasswordFlowStepDidChange(ResetPasswordFlowStep) {}
    // True: the key did not open the secret key; false: there was nothing to open.
    virtual void recoveryKeyUnlockDidFail(bool /*isDecryptionError*/) {}
    virtual void updateNavigationButtons(bool /*backEnabled*/, bool /*forwardEnabled*/) {}
    virtual void resetMasterPasswordDidCancel() {}
    virtual void recoveryKeyUnlockRequested() {}
    // The new encryption is saved. Neither secret outlives the call unless copied.
    virtual void resetMasterPasswordDidFinish(const CXSecretBytes& /*secretKey*/,
                                              const CXSecretBytes& /*password*/,
                                              ResetMasterPasswordFlowType) {}
    virtual void resetMasterPasswordDidFailedWithError(const CommonError&) {}
    virtual void showProgress() {}
    virtual void hideProgress() {}
    virtual void showNoInternetAlert() {}
    virtual void updateCreatePasswordButton(bool /*enabled*/) {}
    virtual void updateConfirmPasswordButton(bool /*enabled*/) {}
    virtual void retrieveUserDataOrIdentityDidFail() {}
};

// What the recovery-key screen tells its view model. GUI thread.
class RecoveryKeyUnlockViewControllerDelegate {
public:
    virtual ~RecoveryKeyUnlockViewControllerDelegate() = default;
    virtual void recoveryKeyChanged(const CXSecretBytes& text) = 0;
    // `recoveryKey` has no spaces or tabs left.
    virtual void unlockWithRecoveryKey(const CXSecretBytes& recoveryKey) = 0;
};

// What the reset works with; each is made once by the launch and shared.
struct ResetMasterPasswordCollaborators {
    std::shared_ptr<APIServiceProtocol> apiService;
    std::shared_ptr<PersistentStorage> settings;
    // Holds the secret key between the recovery-key step and the end of the flow.
    std::shared_ptr<SecretKeyDecryptionServiceProtocol> secretKeyDecryptionService;
    // A new IdentityServiceHandler and toolbox when null.
    std::shared_ptr<IdentitySecretKeyManaging> identityService;
    std::shared_ptr<const CryptoToolbox> toolbox;
    std::shared_ptr<KeyDerivationQueue> derivationQueue;
    // Asked after a failed save, only to word the alert; unset counts as connected.
    std::function<bool()> isConnected;
    std::function<void()> notifyUserBecameReady;
    std::function<void(const TrackableEvent&)> track;
    vexo::Logger* logger = nullptr;  // the application's when null
};

// The master-password reset: the recovery key opens the secret key, a new password is typed
// twice, the secret key is encrypted under it (on the derivation queue), signed and saved to the
// account service (the identity's PUT, or the legacy keychain's PATCH), then to the settings, and
// handed to the observers. The secret key stays in the decryption service until a save has
// succeeded or the flow is left, so a retry after a failed save sends the same key again; a key
// of the wrong length is never encrypted. Made at launch and kept as long as the main view model.
// GUI thread.
class ResetMasterPasswordViewModel : public QObject,
                                     public uikit::NavigationViewDelegate,
                                     public RecoveryKeyUnlockViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr std::size_t kIdentitySecretKeyLength = 64;
    static constexpr std::size_t kLegacySecretKeyLength = 32;

    explicit ResetMasterPasswordViewModel(ResetMasterPasswordCollaborators collaborators,
                                          QObject* parent = nullptr);
    ~ResetMasterPasswordViewModel() override;

    MulticastDelegate<ResetMasterPasswordViewModelDelegate>& delegates() { return m_delegates; }
    const ResetMasterPasswordDTO& resetMasterPasswordDTO() const { return m_dto; }
    ResetPasswordFlowStep resetPasswordFlowStep() const { return m_step; }
    ResetMasterPasswordFlowType resetMasterPasswordFlowType() const { return m_flowType; }
    // Whoever opens the flow sets it first.
    void setResetMasterPasswordFlowType(ResetMasterPasswordFlowType type) { m_flowType = type; }
    bool isUnlocking() const { return m_unlocking; }
    bool isSaving() const { return m_saving; }

    // The recovery-key screen.
    void recoveryKeyChanged(const CXSecretBytes& text) override;
    void unlockWithRecoveryKey(const CXSecretBytes& recoveryKey) override;
    // The create-password screen.
    void newPasswordChanged(const CXSecretBytes& text);
    void proceedToConfirmation();
    // The confirm-password screen.
    void confirmationChanged(const CXSecretBytes& text);
    void finishResetMasterPassword();
    void legacyFinishResetMasterPassword();

    // The flow's container loaded: the current step and the navigation state.
    void broadcastCurrentState();
    // The flow was left (its window closed, sign-out): back to the recovery-key step with empty
    // texts and no secret key; an answer still on its way changes no step and shows nothing.
    void leaveFlow();

    void didPressBackButton() override;
    void didPressForwardButton() override;

    // At least the minimum number of user-perceived characters; both texts exactly equal.
    bool newPasswordLongEnough() const;
    bool passwordsEqual() const;

private:
    void setStep(ResetPasswordFlowStep step);
    void toCreateStep();
    void toConfirmationStep();
    void broadcast(const std::function<void(ResetMasterPasswordViewModelDelegate&)>& call);
    void broadcastLater(std::function<void(ResetMasterPasswordViewModelDelegate&)> call);
    // The key held for the save when it has the length of its kind; otherwise the save-failed
    // alert and none.
    std::optional<CXSecretBytes> keyForSave(std::size_t length, const char* function);
    // The overlay, then `encrypt` with the key on the derivation queue; `send` runs on the GUI
    // thread with its result unless encrypting failed (logged) or the flow was left.
    template <class Result>
    void encryptThenSend(
        CXSecretBytes key, const char* function,
        std::function<Result(const CXSecretBytes& key, const CXSecretBytes& password)> encrypt,
        std::function<void(const Result&, const CXSecretBytes& key, const CXSecretBytes& password,
                           quint64 generation)>
            send);
    // Sends the save `makeRequest` builds (a throw of it is the save's failure); once the
    // service took it, `store` keeps its answer.
    void sendSave(
        const std::function<ApiRequest()>& makeRequest, const char* function,
        std::function<void(ResetMasterPasswordViewModel& self, const QByteArray& answer)> store);
    void sendIdentity(const CofferixIdentity& identity, const CXSecretBytes& secretKey,
                      const CXSecretBytes& password, quint64 generation);
    void patchKeychain(const User::Keychain& previous, const std::string& encryptedKey,
                       const CXSecretBytes& secretKey, const CXSecretBytes& password,
                       quint64 generation);
    // After any answer of a save: false when it failed (its alert is on its way).
    bool saveAnswered(const CommonError* failure, const char* function);
    void finishSaved(quint64 generation, const CXSecretBytes& secretKey,
                     const CXSecretBytes& password);
    vexo::Logger& logger() const;

    ResetMasterPasswordCollaborators m_collaborators;
    MulticastDelegate<ResetMasterPasswordViewModelDelegate> m_delegates;
    ResetMasterPasswordDTO m_dto;
    ResetMasterPasswordFlowType m_flowType = ResetMasterPasswordFlowType::modal;
    ResetPasswordFlowStep m_step = ResetPasswordFlowStep::resetMasterPasswordScreen;
    // Tells an answer whether the flow it belongs to is still the one on screen.
    quint64 m_generation = 0;
    bool m_unlocking = false;
    bool m_saving = false;
};

}  // namespace cofferix
