#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/MulticastDelegate.h"
#include "rx/RunningSubscriptions.h"
#include "uikit/alerts/WrongPasswordAlertContent.h"

class CXSecretBytes;

namespace cofferix {

class Unlockable;

// The observers of the master-password screen's view model: the main view model and the screen.
// GUI thread.
class MasterPasswordViewModelDelegate {
public:
    virtual ~MasterPasswordViewModelDelegate() = default;
    // The key and the password that unlocked it; neither outlives the call unless copied.
    virtual void didUnlock(const CXSecretBytes& /*secretKey*/, const CXSecretBytes& /*password*/) {}
    virtual void showUnlockError(const uikit::WrongPasswordAlertContent& content) = 0;
    virtual void forgotPassword() {}
    virtual void unlockAnimationDidFinish() {}
};

// What the screen tells its view model. GUI thread.
class MasterPasswordViewControllerDelegate {
public:
    virtual ~MasterPasswordViewControllerDelegate() = default;
    virtual void unlock(const CXSecretBytes& password) = 0;
    virtual void forgotPasswordSelected() = 0;
    virtual void unlockAnimationFinished() = 0;
};

// The texts and switches of the unlock pane.
struct UnlockMasterViewModel {
    QString title;
    QString subtitle;
    bool shouldShowLock = true;
    bool shouldShowForgotButton = true;

    static UnlockMasterViewModel standard();
};

// The master-password screen's view model: runs the unlock chain with the typed password and
// tells its observers the outcome, on the main queue. Made at launch and kept as long as the main
// view model. The password is held only until its unlock ends. GUI thread.
class MasterPasswordViewModel : public QObject, public MasterPasswordViewControllerDelegate {
    Q_OBJECT
public:
    // `unlockService` null: every unlock fails with userNotFound.
    explicit MasterPasswordViewModel(std::shared_ptr<Unlockable> unlockService,
                                     QObject* parent = nullptr);
    ~MasterPasswordViewModel() override;

    MulticastDelegate<MasterPasswordViewModelDelegate>& delegates() { return m_delegates; }
    // Read from the string table at each call, so it follows the texts loaded with the screen.
    UnlockMasterViewModel unlockMasterViewModel() const {
        return UnlockMasterViewModel::standard();
    }

    void unlock(const CXSecretBytes& password) override;
    void forgotPasswordSelected() override;
    void unlockAnimationFinished() override;

    // The unlocks that have not ended yet.
    std::size_t runningUnlocks() const { return m_unlocks.size(); }

private:
    MulticastDelegate<MasterPasswordViewModelDelegate> m_delegates;
    std::shared_ptr<Unlockable> m_unlockService;
    rx::RunningSubscriptions m_unlocks;
};

}  // namespace cofferix
