#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "common/analytics/TrackableEvent.h"
#include "uikit/alerts/WrongPasswordAlertContent.h"

class QWidget;

namespace cofferix {

class DialogPresenter;

// Shows the answer to a failed unlock: for a wrong password (decryptKeyFailed) the alert with
// try-again and forgot-password, whose second button records resetMasterPassIntent and then
// calls `onForgot`; for any other failure the plain alert of that error. `onClosed` runs after
// either alert closes, after `onForgot`. Nothing blocks.
void showUnlockFailureAlert(DialogPresenter& dialogs,
                            const uikit::WrongPasswordAlertContent& content,
                            const std::function<void(const TrackableEvent&)>& track,
                            std::function<void()> onForgot, std::function<void()> onClosed,
                            QWidget* presenter = nullptr);

// The wrong-password alert of the tray popover.
class IncorrectMasterPasswordAlertPresenter {
public:
    IncorrectMasterPasswordAlertPresenter(std::shared_ptr<DialogPresenter> dialogs,
                                          std::function<void(const TrackableEvent&)> track);

    std::function<void()> onForgotButtonClick;

    void presentIncorrectPasswordAlert(const QString& forgotButtonTitle, std::exception_ptr error);

private:
    std::shared_ptr<DialogPresenter> m_dialogs;
    std::function<void(const TrackableEvent&)> m_track;
};

}  // namespace cofferix
