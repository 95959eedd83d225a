/*
 * Adapts the two reset view models to the general password and recovery-key screens. What the user
 * does is passed straight to the view model; what comes back arrives through its delegates, which
 * a model joins in attach and quits in detach or leave. It then becomes a continue-button state or
 * an alert. No password or key is stored here: they are read from the view model when asked for.
 */
#include "identity/resets/ResetScreenModels.h"

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"
#include "common/ErrorText.h"
#include "core/CXCoreError.h"
#include "identity/unlock/UnlockErrors.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

ResetPasswordScreenModel::ResetPasswordScreenModel(ResetMasterPasswordViewModel& viewModel,
                                                   Entry entry)
    : m_viewModel(viewModel), m_viewModelAlive(&viewModel), m_entry(entry) {}

QString ResetPasswordScreenModel::titleKey() const {
    return m_entry == Entry::newPassword
               ? QStringLiteral("reset_password_flow_master_creation_title")
               : QStringLiteral("confirm_master_password_title");
}

std::optional<CXSecretBytes> ResetPasswordScreenModel::restoredPassword() const {
    const ResetMasterPasswordDTO& dto = m_viewModel.resetMasterPasswordDTO();
    return m_entry == Entry::newPassword ? dto.newPassword : dto.confirmationPassword;
}

void ResetPasswordScreenModel::passwordChanged(const CXSecretBytes& text) {
    if (m_entry == Entry::newPassword) {
        m_viewModel.newPasswordChanged(text);
    } else {
        m_viewModel.confirmationChanged(text);
    }
}

void ResetPasswordScreenModel::primaryAction() {
    if (m_entry == Entry::newPassword) {
        m_viewModel.proceedToConfirmation();
    } else {
        m_viewModel.finishResetMasterPassword();
    }
}

// Reports the present state at once, because the delegate calls bring only later changes. The
// callback must not be empty: it is called here without a check.
void ResetPasswordScreenModel::attach(std::function<void(bool)> continueEnabled) {
    m_continueEnabled = std::move(continueEnabled);
    m_viewModel.delegates().add(this);
    m_continueEnabled(m_entry == Entry::newPassword ? m_viewModel.newPasswordLongEnough()
                                                    : m_viewModel.passwordsEqual());
}

void ResetPasswordScreenModel::detach() {
    if (m_viewModelAlive) {
        m_viewModel.delegates().remove(this);
    }
    // Dropped even when the view model is gone; the update methods test for it, so a late call
    // does nothing.
    m_continueEnabled = nullptr;
}

// Ignored by a confirmation model, whose button follows passwordsEqual instead of the length
// check.
void ResetPasswordScreenModel::updateCreatePasswordButton(bool enabled) {
    if (m_entry == Entry::newPassword && m_continueEnabled) {
        m_continueEnabled(enabled);
    }
}

void ResetPasswordScreenModel::updateConfirmPasswordButton(bool enabled) {
    if (m_entry == Entry::confirmation && m_continueEnabled) {
        m_continueEnabled(enabled);
    }
}

ResetRecoveryKeyScreenModel::ResetRecoveryKeyScreenModel(ResetRecoveryKeyViewModel& viewModel)
    : m_viewModel(viewModel), m_viewModelAlive(&viewModel) {}

RecoveryKeyScreenDTO ResetRecoveryKeyScreenModel::texts() const {
    return {QStringLiteral("new_generated_recovery_key_title"),
            QStringLiteral("reset_create_recovery_key_subtitle"),
            QStringLiteral("reset_create_recovery_key_saved_checkbox_title"),
            QStringLiteral("reset_create_loosing_recovery_key_checkbox_title"),
            QStringLiteral("reset_recovery_key_button_title")};
}

// The pointer leads into the view model's own optional, so it must not be used after the key is
// dropped or replaced. Null means no key has been made.
const CXSecretBytes* ResetRecoveryKeyScreenModel::recoveryKey() const {
    const std::optional<RecoveryKey>& key = m_viewModel.generatedRecoveryKey();
    return key ? &key->plainRecoveryKey : nullptr;
}

// The parameter is taken by value, so the upload gets its own copy and wiping the held identity
// does not touch it. An empty optional is passed on unchecked.
void ResetRecoveryKeyScreenModel::continueAction() {
    m_viewModel.uploadUpdatedIdentity(m_viewModel.updatedIdentity());
}

// The observer is cleared first, so no alert can reach a screen that is leaving, whether or not
// the view model still exists.
void ResetRecoveryKeyScreenModel::leave() {
    m_observer = nullptr;
    if (!m_viewModelAlive) {
        return;
    }
    m_viewModel.delegates().remove(this);
    // During a save the held data is left in place, and wiping it falls to the view model when the
    // flow ends.
    if (!m_viewModel.isSaving()) {
        m_viewModel.dropHeldData();
    }
}

void ResetRecoveryKeyScreenModel::attach(RecoveryKeyScreenObserver* observer) {
    m_observer = observer;
    m_viewModel.delegates().add(this);
}

void ResetRecoveryKeyScreenModel::alert(const QString& title) {
    if (m_observer) {
        uikit::AlertInformationDataProviding content;
        content.title = title;
        content.firstButtonTitle = uikit::localizedString(QStringLiteral("close"));
        m_observer->showAlert(content);
    }
}

// The error yields two texts: errorText for the log and userErrorText for the alert. The log entry
// is written even when no observer is attached.
void ResetRecoveryKeyScreenModel::unlockDidFail(const std::exception_ptr& error) {
    vexo::appLogger().error(
        "Unlock before the recovery key reset failed with error: " + errorText(error),
        vexo::LogCall{.function = "unlockDidFail(error:)"});
    alert(userErrorText(error));
}

void ResetRecoveryKeyScreenModel::recoveryKeyGenerationDidFail(const CommonError& error) {
    alert(error.errorDescription());
}

void ResetRecoveryKeyScreenModel::userDataMissing() {
    alert(QStringLiteral("Something went wrong. Failed to get user data"));
}

void ResetRecoveryKeyScreenModel::identityUpdateDidFail(const CommonError& error) {
    alert(error.errorDescription());
}

}  // namespace cofferix
