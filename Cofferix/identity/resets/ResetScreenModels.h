#pragma once

#include <QObject>
#include <QPointer>

#include "identity/resets/ResetMasterPasswordViewModel.h"
#include "identity/resets/ResetRecoveryKeyViewModel.h"
#include "identity/screens/PasswordScreenModel.h"
#include "identity/screens/RecoveryKeyScreenModel.h"

namespace cofferix {

// The master-password reset behind the twin password screens: the new password or its
// confirmation. While attached it listens to the view model for its continue button. GUI thread.
class ResetPasswordScreenModel final : public QObject,
                                       public PasswordScreenModel,
                                       public ResetMasterPasswordViewModelDelegate {
    Q_OBJECT
public:
    enum class Entry { newPassword, confirmation };

    // `viewModel` outlives the model.
    ResetPasswordScreenModel(ResetMasterPasswordViewModel& viewModel, Entry entry);

    QString titleKey() const override;
    std::optional<CXSecretBytes> restoredPassword() const override;
    void passwordChanged(const CXSecretBytes& text) override;
    void primaryAction() override;
    void attach(std::function<void(bool)> continueEnabled) override;
    void detach() override;

    void updateCreatePasswordButton(bool enabled) override;
    void updateConfirmPasswordButton(bool enabled) override;

private:
    ResetMasterPasswordViewModel& m_viewModel;
    QPointer<QObject> m_viewModelAlive;
    Entry m_entry;
    std::function<void(bool)> m_continueEnabled;
};

// The recovery-key reset behind the twin recovery-key screen: the new key is made before the
// screen comes, continue saves the identity, and the failures become the screen's alerts.
class ResetRecoveryKeyScreenModel final : public QObject,
                                          public RecoveryKeyScreenModel,
                                          public ResetRecoveryKeyViewModelDelegate {
    Q_OBJECT
public:
    explicit ResetRecoveryKeyScreenModel(ResetRecoveryKeyViewModel& viewModel);

    RecoveryKeyScreenDTO texts() const override;
    EventCategory category() const override { return EventCategory::manageSettings; }
    void prepare(std::function<void()> ready) override { ready(); }
    const CXSecretBytes* recoveryKey() const override;
    void checkboxesChanged(bool) override {}
    void continueAction() override;
    void leave() override;
    void attach(RecoveryKeyScreenObserver* observer) override;

    void unlockDidFail(const std::exception_ptr& error) override;
    void recoveryKeyGenerationDidFail(const CommonError& error) override;
    void userDataMissing() override;
    void identityUpdateDidFail(const CommonError& error) override;

private:
    void alert(const QString& title);

    ResetRecoveryKeyViewModel& m_viewModel;
    QPointer<QObject> m_viewModelAlive;
    RecoveryKeyScreenObserver* m_observer = nullptr;
};

}  // namespace cofferix
