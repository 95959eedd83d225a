#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "common/analytics/TrackableEvent.h"
#include "signin/LoginViewModelDelegate.h"

namespace uikit {
class LockerButton;
class LockerLabel;
class ProgressView;
}  // namespace uikit

namespace cofferix {

class DialogPresenter;
class LoginViewModel;

// The signed-out screen: a title, a subtitle, a button to log in and one to create an account,
// each starting the browser sign-in; the progress overlay while a sign-in runs; the failures in
// alerts. The view model outlives the screen.
class SigningViewController final : public QWidget, public LoginViewModelDelegate {
    Q_OBJECT
public:
    struct Collaborators {
        std::shared_ptr<DialogPresenter> dialogs;
        std::function<void(const TrackableEvent&)> trackEvent;
        // Opens a page in the default browser; none: QDesktopServices::openUrl.
        std::function<void(const QUrl&)> openURL;
    };

    SigningViewController(LoginViewModel& viewModel, Collaborators collaborators,
                          QWidget* parent = nullptr);
    ~SigningViewController() override;

    uikit::LockerLabel* titleLabel() const { return m_titleLabel; }
    uikit::LockerLabel* subtitleLabel() const { return m_subtitleLabel; }
    uikit::LockerButton* loginButton() const { return m_loginButton; }
    uikit::LockerButton* registerButton() const { return m_registerButton; }
    uikit::ProgressView* progressView() const { return m_progressView; }

    void loginButtonAction();
    void registerButtonAction();

    void setLoadingHidden(bool hidden) override;
    void didFailSignIn(const std::exception_ptr& error) override;
    void didFailOpeningURL(const OpenedURLFailure& failure) override;
    void openSignInPage(const QUrl& url) override;
    void didFailOpeningAuthenticationPage(const CommonError& error) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showCloseAlert(const QString& title, const std::optional<QString>& informative);

    uikit::LockerLabel* m_titleLabel = nullptr;
    uikit::LockerLabel* m_subtitleLabel = nullptr;
    uikit::LockerButton* m_loginButton = nullptr;
    uikit::LockerButton* m_registerButton = nullptr;
    uikit::ProgressView* m_progressView = nullptr;
    LoginViewModel& m_viewModel;
    Collaborators m_collaborators;
};

}  // namespace cofferix
