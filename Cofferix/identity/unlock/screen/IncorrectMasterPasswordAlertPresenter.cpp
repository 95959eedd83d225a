/*
 * Turns a failed unlock into an alert. The failure's type picks the branch: decryptKeyFailed fills
 * a warning from the given content, and anything else gives a one-button alert whose text comes
 * from the error. The answers are handled in callbacks handed to the dialog presenter. The
 * presenter class goes through the same function, with its own title for the forgot button.
 */
#include "identity/unlock/screen/IncorrectMasterPasswordAlertPresenter.h"

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"
#include "common/ErrorText.h"
#include "core/CXCoreError.h"
#include "identity/unlock/UnlockErrors.h"
#include "shell/DialogPresenter.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

void showUnlockFailureAlert(DialogPresenter& dialogs,
                            const uikit::WrongPasswordAlertContent& content,
                            const std::function<void(const TrackableEvent&)>& track,
                            std::function<void()> onForgot, std::function<void()> onClosed,
                            QWidget* presenter) {
    const std::optional<CommonError> error = commonErrorOf(content.error);
    uikit::AlertInformationDataProviding alert;
    // A failure that is not a CommonError leaves `error` empty and takes the plain alert below, as
    // does a CommonError of another kind.
    if (error && error->kind() == CommonError::Case::decryptKeyFailed) {
        alert.title = error->errorDescription();
        alert.subtitle = content.subtitle;
        alert.firstButtonTitle = content.tryAgainButtonTitle;
        alert.secondButtonTitle = content.forgotButtonTitle;
        // Return after a typo goes back to the field, never into the reset.
        alert.firstButtonAnswersReturn = true;
        // A warning also when it offers only "try again".
        alert.style = uikit::AlertStyle::warning;
        // The callback may run after this function has returned, so it owns a copy of `track` and
        // the moved handlers instead of referring to the parameters.
        dialogs.showAlert(
            alert,
            [track, onForgot = std::move(onForgot),
             onClosed = std::move(onClosed)](DialogPresenter::AlertButton button) {
                // The second button runs track, onForgot and onClosed in that order; the first
                // runs onClosed alone. Each is skipped when empty.
                if (button == DialogPresenter::AlertButton::second) {
                    if (track) {
                        track({EventCategory::manageSettings, EventAction::resetMasterPassIntent,
                               QString(), 0, std::nullopt, std::nullopt, std::nullopt});
                    }
                    if (onForgot) {
                        onForgot();
                    }
                }
                if (onClosed) {
                    onClosed();
                }
            },
            presenter);
        return;
    }
    // The check of `error` comes first because it may be empty: an offline CommonError gives "No
    // internet", while a failure of a foreign type gives "Error" without being dereferenced.
    alert.title = error && error->kind() == CommonError::Case::offline
                      ? QStringLiteral("No internet")
                      : QStringLiteral("Error");
    // The technical text (a core or transport failure's) goes to the log; the user reads the
    // failure's own description.
    vexo::appLogger().error("Unlock failed with error: " + errorText(content.error),
                            vexo::LogCall{.function = "showUnlockFailureAlert"});
    alert.subtitle = userErrorText(content.error);
    alert.firstButtonTitle = uikit::localizedString(QStringLiteral("alert_ok_button_title"));
    dialogs.showAlert(
        alert,
        [onClosed = std::move(onClosed)](DialogPresenter::AlertButton) {
            if (onClosed) {
                onClosed();
            }
        },
        presenter);
}

IncorrectMasterPasswordAlertPresenter::IncorrectMasterPasswordAlertPresenter(
    std::shared_ptr<DialogPresenter> dialogs, std::function<void(const TrackableEvent&)> track)
    : m_dialogs(std::move(dialogs)), m_track(std::move(track)) {}

void IncorrectMasterPasswordAlertPresenter::presentIncorrectPasswordAlert(
    const QString& forgotButtonTitle, std::exception_ptr error) {
    uikit::WrongPasswordAlertContent content = uikit::makeWrongPasswordAlert(error, true);
    // Set before the content is handed on, since the alert takes its button titles from there.
    content.forgotButtonTitle = forgotButtonTitle;
    // onForgotButtonClick is read at the click, so a handler set while the alert is open is still
    // called. The closure holds a bare `this`: the presenter must outlive the alert.
    showUnlockFailureAlert(*m_dialogs, content, m_track,
                           [this] {
                               if (onForgotButtonClick) {
                                   onForgotButtonClick();
                               }
                           },
                           {});
}

}  // namespace cofferix
