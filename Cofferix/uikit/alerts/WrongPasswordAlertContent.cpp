/*
 * Fills the alert's content in one call, putting the reported error beside the localized texts.
 */
#include "uikit/alerts/WrongPasswordAlertContent.h"

#include "uikit/strings/Localization.h"

namespace uikit {

WrongPasswordAlertContent makeWrongPasswordAlert(std::exception_ptr error, bool showsForgotButton) {
    WrongPasswordAlertContent content;
    content.error = std::move(error);
    content.showsForgotButton = showsForgotButton;
    content.subtitle = localizedString(QStringLiteral("wrong_password_error_subtitle"));
    content.tryAgainButtonTitle =
        localizedString(QStringLiteral("wrong_password_try_again_button_title"));
    // Without the button the optional stays empty, so it holds a title exactly when
    // showsForgotButton is true.
    if (showsForgotButton) {
        content.forgotButtonTitle = localizedString(QStringLiteral("forgot_password_button_title"));
    }
    return content;
}

}  // namespace uikit
