#pragma once

#include <QObject>

#include "identity/creation/CreateIdentityViewModelDelegate.h"
#include "identity/screens/PasswordScreenModel.h"
#include "identity/screens/RecoveryKeyScreenModel.h"

namespace cofferix {

class CreateIdentityViewModel;

// The identity creation behind its password screens: the first entry or the confirmation. While
// attached it listens to the view model for its continue button. GUI thread.
class CreateIdentityPasswordScreenModel final : public QObject,
                                                public PasswordScreenModel,
                                                public CreateIdentityViewModelDelegate {
    Q_OBJECT
public:
    enum class Entry { password, confirmation };

    // `viewModel` outlives the model.
    CreateIdentityPasswordScreenModel(CreateIdentityViewModel& viewModel, Entry entry);

    QString titleKey() const override;
    std::optional<CXSecretBytes> restoredPassword() const override;
    void passwordChanged(const CXSecretBytes& text) override;
    void primaryAction() override;
    void attach(std::function<void(bool)> continueEnabled) override;
    void detach() override;

    void passwordContinueEnabledChanged(bool enabled) override;
    void confirmationContinueEnabledChanged(bool enabled) override;

private:
    CreateIdentityViewModel& m_viewModel;
    Entry m_entry;
    std::function<void(bool)> m_continueEnabled;
};

// The identity creation behind the recovery-key screen: the key is made when the screen loads and
// dropped when it goes; the view model's save outcomes become the screen's alerts and progress.
class CreateRecoveryKeyScreenModel final : public QObject,
                                           public RecoveryKeyScreenModel,
                                           public CreateIdentityViewModelDelegate {
    Q_OBJECT
public:
    explicit CreateRecoveryKeyScreenModel(CreateIdentityViewModel& viewModel);

    RecoveryKeyScreenDTO texts() const override;
    EventCategory category() const override { return EventCategory::userOnboarding; }
    void prepare(std::function<void()> ready) override;
    const CXSecretBytes* recoveryKey() const override;
    void checkboxesChanged(bool bothTicked) override;
    void continueAction() override;
    void leave() override;
    void attach(RecoveryKeyScreenObserver* observer) override;

    void identitySaveFailed() override;
    void identityGenerationFailed() override;
    void identitySaveStarted() override;
    void identitySaveFinished() override;
    void identitySaveOffline() override;

private:
    void alert(const QString& title, const std::optional<QString>& subtitle);

    CreateIdentityViewModel& m_viewModel;
    RecoveryKeyScreenObserver* m_observer = nullptr;
};

}  // namespace cofferix
