/*
 * Connects the password and recovery-key screens to the one view model of the identity creation.
 * What the user enters goes straight to the view model, which holds the state, so a newly made
 * screen can be filled from it. Answers come back as delegate broadcasts, which reach the screen
 * through the callback or observer given to attach(). That link lasts until detach() or leave(),
 * and leaving the recovery step also drops the key unless it is being saved.
 */
#include "identity/creation/CreateIdentityScreenModels.h"

#include "identity/creation/CreateIdentityViewModel.h"
#include "identity/creation/CreateRecoveryKeyTexts.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

CreateIdentityPasswordScreenModel::CreateIdentityPasswordScreenModel(
    CreateIdentityViewModel& viewModel, Entry entry)
    : m_viewModel(viewModel), m_entry(entry) {}

QString CreateIdentityPasswordScreenModel::titleKey() const {
    return m_entry == Entry::password ? QStringLiteral("create_master_password_title")
                                      : QStringLiteral("confirm_master_password_title");
}

std::optional<CXSecretBytes> CreateIdentityPasswordScreenModel::restoredPassword() const {
    const CreateIdentityPasswordDTO& dto = m_viewModel.createIdentityPasswordDTO();
    // An entry with no text yet comes back as empty bytes, not as nullopt.
    return m_entry == Entry::password ? dto.password : dto.confirmationPassword;
}

void CreateIdentityPasswordScreenModel::passwordChanged(const CXSecretBytes& text) {
    if (m_entry == Entry::password) {
        m_viewModel.updatePassword(text);
    } else {
        m_viewModel.updateConfirmation(text);
    }
}

void CreateIdentityPasswordScreenModel::primaryAction() {
    if (m_entry == Entry::password) {
        m_viewModel.continueFromPassword();
    } else {
        m_viewModel.continueFromConfirmation();
    }
}

void CreateIdentityPasswordScreenModel::attach(std::function<void(bool)> continueEnabled) {
    m_continueEnabled = std::move(continueEnabled);
    m_viewModel.delegates().add(this);
    // The restored text's state, by the view model's rule.
    const bool enabled = m_entry == Entry::password ? m_viewModel.passwordLongEnough()
                                                    : m_viewModel.passwordsEqual();
    // Broadcasts come only with later changes, so a screen restored with text needs this first
    // call to set its button. It runs unconditionally: `continueEnabled` must not be empty.
    m_continueEnabled(enabled);
}

void CreateIdentityPasswordScreenModel::detach() {
    m_viewModel.delegates().remove(this);
    m_continueEnabled = nullptr;
}

void CreateIdentityPasswordScreenModel::passwordContinueEnabledChanged(bool enabled) {
    // Both password models can receive this broadcast whichever entry it concerns, so the
    // confirmation's model must ignore it. The callback is null before attach() and after
    // detach().
    if (m_entry == Entry::password && m_continueEnabled) {
        m_continueEnabled(enabled);
    }
}

void CreateIdentityPasswordScreenModel::confirmationContinueEnabledChanged(bool enabled) {
    if (m_entry == Entry::confirmation && m_continueEnabled) {
        m_continueEnabled(enabled);
    }
}

CreateRecoveryKeyScreenModel::CreateRecoveryKeyScreenModel(CreateIdentityViewModel& viewModel)
    : m_viewModel(viewModel) {}

RecoveryKeyScreenDTO CreateRecoveryKeyScreenModel::texts() const {
    return createRecoveryKeyKeys();
}

void CreateRecoveryKeyScreenModel::prepare(std::function<void()> ready) {
    // `ready` also runs after a failed generation, and recoveryKey() is null then.
    m_viewModel.generateKeys(std::move(ready));
}

const CXSecretBytes* CreateRecoveryKeyScreenModel::recoveryKey() const {
    const IdentityWrapper* wrapper = m_viewModel.identityWrapper();
    // Points into the view model's identity: the next generateKeys() or dropGeneratedIdentity()
    // wipes and releases it, so fetch it anew instead of keeping the pointer.
    return wrapper ? &wrapper->generatedKeys.recoveryKey.plainRecoveryKey : nullptr;
}

void CreateRecoveryKeyScreenModel::checkboxesChanged(bool bothTicked) {
    m_viewModel.updateRecoveryConfirmation(bothTicked);
}

void CreateRecoveryKeyScreenModel::continueAction() {
    m_viewModel.createUserIdentity();
}

void CreateRecoveryKeyScreenModel::leave() {
    m_observer = nullptr;
    m_viewModel.delegates().remove(this);
    // An identity being posted must survive its screen, because the answer is compared with its
    // public key and a success hands on its private key.
    if (!m_viewModel.isSaving()) {
        m_viewModel.dropGeneratedIdentity();
    }
}

void CreateRecoveryKeyScreenModel::attach(RecoveryKeyScreenObserver* observer) {
    m_observer = observer;
    m_viewModel.delegates().add(this);
}

void CreateRecoveryKeyScreenModel::alert(const QString& title,
                                         const std::optional<QString>& subtitle) {
    // Without an observer, before attach() or after leave(), the alert is dropped and not kept for
    // later.
    if (m_observer) {
        uikit::AlertInformationDataProviding content;
        content.title = title;
        content.subtitle = subtitle;
        content.firstButtonTitle = uikit::localizedString(QStringLiteral("close"));
        m_observer->showAlert(content);
    }
}

void CreateRecoveryKeyScreenModel::identitySaveFailed() {
    alert(uikit::localizedString(QStringLiteral("failed_to_save_keys_title")),
          uikit::localizedString(QStringLiteral("failed_to_save_keys_subtitle")));
}

void CreateRecoveryKeyScreenModel::identityGenerationFailed() {
    alert(QStringLiteral("Error. Can't get user data or generate user keys."), std::nullopt);
}

void CreateRecoveryKeyScreenModel::identitySaveStarted() {
    if (m_observer) {
        m_observer->showProgress();
    }
}

void CreateRecoveryKeyScreenModel::identitySaveFinished() {
    // After a failed save this is queued ahead of the alert, and after a successful one ahead of
    // identityCreated().
    if (m_observer) {
        m_observer->hideProgress();
    }
}

void CreateRecoveryKeyScreenModel::identitySaveOffline() {
    alert(uikit::localizedString(QStringLiteral("no_internet_title")),
          uikit::localizedString(QStringLiteral("no_internet_subtitle")));
}

}  // namespace cofferix
