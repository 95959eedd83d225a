#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace uikit {

// The content of the incorrect-master-password alert.
struct WrongPasswordAlertContent {
    std::exception_ptr error;  // the failure that was reported
    bool showsForgotButton = false;
    QString subtitle;
    QString tryAgainButtonTitle;
    std::optional<QString> forgotButtonTitle;  // only with showsForgotButton
};

WrongPasswordAlertContent makeWrongPasswordAlert(std::exception_ptr error, bool showsForgotButton);

}  // namespace uikit
