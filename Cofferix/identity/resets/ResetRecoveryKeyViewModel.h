#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/analytics/TrackableEvent.h"
#include "foundation/MulticastDelegate.h"
#include "identity/records/CofferixIdentity.h"
#include "identity/records/KeyMaterial.h"
#include "identity/resets/ResetRecoveryKeyFlowStep.h"
#include "identity/unlock/MasterPasswordViewModel.h"
#include "rx/RunningSubscriptions.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class APIServiceProtocol;
class CommonError;
class CryptoToolbox;
class IdentityServiceHandler;
class KeyDerivationQueue;
class PersistentStorage;
class Unlockable;

// The observers of the recovery-key reset: its window, its screens and the main view model.
// Every requirement does nothing unless overridden. GUI thread.
class ResetRecoveryKeyViewModelDelegate {
public:
    virtual ~ResetRecoveryKeyViewModelDelegate() = default;

    virtual void showStep(ResetRecoveryKeyFlowStep) {}
    virtual void unlockDidFail(const std::exception_ptr& /*error*/) {}
    virtual void recoveryKeyGenerationDidFail(const CommonError&) {}
    virtual void userDataMissing() {}
    virtual void identityUpdateDidFail(const CommonError&) {}
    virtual void flowDidFinish() {}
    // While the unlock with its derivations and the save run.
    virtual void showProgress() {}
    virtual void hideProgress() {}
};

// What the master-password step tells the flow.
class ResetMasterPasswordViewControllerDelegate {
public:
    virtual ~ResetMasterPasswordViewControllerDelegate() = default;
    virtual void unlock(const CXSecretBytes& password) = 0;
};

// What the recovery-key step's continue tells the flow.
class ResetRecoveryKeyViewControllerDelegate {
public:
    virtual ~ResetRecoveryKeyViewControllerDelegate() = default;
    virtual void uploadUpdatedIdentity(std::optional<CofferixIdentity> identity) = 0;
};

// The texts of the master-password step, as the unlock pane takes them.
struct ResetRecoveryViewModel {
    static UnlockMasterViewModel texts();
};

struct ResetRecoveryKeyCollaborators {
    std::shared_ptr<APIServiceProtocol> apiService;
    std::shared_ptr<PersistentStorage> settings;
    std::shared_ptr<Unlockable> unlockService;
    // A new toolbox and handler when null.
    std::shared_ptr<const CryptoToolbox> toolbox;
    std::shared_ptr<const IdentityServiceHandler> identityService;
    std::shared_ptr<KeyDerivationQueue> derivationQueue;
    std::function<void()> notifyUserBecameReady;
    std::function<void(const TrackableEvent&)> track;
    vexo::Logger* logger = nullptr;  // the application's when null
};

// The recovery-key reset: the master password unlocks the secret key, a new recovery key for it
// is made on the derivation queue and put into the identity, shown, and on continue the
// identity is saved to the account service (one PUT at a time) and then to the settings. The
// secret key, the new key and the updated identity live only here and only while the flow runs;
// every way out (finishing, closing the window) wipes them, and an answer that comes after the
// flow was left changes nothing on screen and holds nothing. Made at launch and kept as long as
// the main view model. GUI thread.
class ResetRecoveryKeyViewModel : public QObject,
                                  public ResetMasterPasswordViewControllerDelegate,
                                  public ResetRecoveryKeyViewControllerDelegate {
    Q_OBJECT
public:
    explicit ResetRecoveryKeyViewModel(ResetRecoveryKeyCollaborators collaborators,
                                       QObject* parent = nullptr);
    ~ResetRecoveryKeyViewModel() override;

    MulticastDelegate<ResetRecoveryKeyViewModelDelegate>& delegates() { return m_delegates; }
    UnlockMasterViewModel resetRecoveryViewModel() const { return ResetRecoveryViewModel::texts(); }
    const std::vector<ResetRecoveryKeyFlowStep>& steps() const { return m_steps; }
    const std::optional<CXSecretBytes>& secretKey() const { return m_secretKey; }
    const std::optional<RecoveryKey>& generatedRecoveryKey() const {
        return m_generatedRecoveryKey;
    }
    const std::optional<CofferixIdentity>& updatedIdentity() const { return m_updatedIdentity; }
    bool isUnlocking() const { return m_unlocking; }
    bool isSaving() const { return m_saving; }
    // The unlocks that have not ended yet.
    std::size_t runningUnlocks() const { return m_unlocks.size(); }

    // The two steps, whatever the list held before.
    void setUpSteps();
    void showNextStep();
    // Drops the step on screen and shows the next one once the current call has returned; an
    // empty list stays empty.
    void completeCurrentStep();
    void unlock(const CXSecretBytes& password) override;
    // Makes the new key and the identity on the derivation queue; `done` runs on the GUI thread
    // with the result in place (also after a failure, not after the flow was left).
    void generateUpdatedIdentity(std::function<void()> done);
    // Ignored while a save runs.
    void uploadUpdatedIdentity(std::optional<CofferixIdentity> identity) override;
    // The flow's window closed: no steps, nothing held, late answers dropped.
    void abandonFlow();
    // Wipes the secret key, the new key and the updated identity.
    void dropHeldData();

private:
    void broadcast(const std::function<void(ResetRecoveryKeyViewModelDelegate&)>& call);
    void broadcastLater(std::function<void(ResetRecoveryKeyViewModelDelegate&)> call);
    vexo::Logger& logger() const;

    ResetRecoveryKeyCollaborators m_collaborators;
    MulticastDelegate<ResetRecoveryKeyViewModelDelegate> m_delegates;
    std::vector<ResetRecoveryKeyFlowStep> m_steps;
    rx::RunningSubscriptions m_unlocks;
    std::optional<CofferixIdentity> m_updatedIdentity;
    std::optional<CXSecretBytes> m_secretKey;
    std::optional<RecoveryKey> m_generatedRecoveryKey;
    quint64 m_generation = 0;
    bool m_unlocking = false;
    bool m_saving = false;
};

}  // namespace cofferix
