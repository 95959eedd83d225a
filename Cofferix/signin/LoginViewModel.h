#pragma once

#include <QObject>
#include <QUrl>
#include <memory>

#include "foundation/MulticastDelegate.h"
#include "rx/DisposeBag.h"
#include "signin/LoginService.h"
#include "signin/LoginViewModelDelegate.h"

namespace cofferix {

// Drives the sign-in: opens the browser's page for a log-in or a sign-up, finishes the sign-in
// when the browser calls back, relays the other opened URLs and reports failures to its
// delegates (the screen and the main view model). No widgets; GUI thread. Results that arrive
// after the view model is gone are dropped.
class LoginViewModel : public QObject {
    Q_OBJECT
public:
    explicit LoginViewModel(std::shared_ptr<LoginService> loginService, QObject* parent = nullptr);

    MulticastDelegate<LoginViewModelDelegate>& delegates() { return m_delegates; }

    void login(bool signup);

    // The results of the URL opening service, case by case.
    void handleSignInCallback(const LoginService::LoginParameters& parameters);
    void handleDropboxCallback(const QUrl& url);
    void handleAcknowledgements();
    void handleOpenedURLFailure(const OpenedURLFailure& failure);

    void completeSignIn(const QString& exchangeToken, const QString& state,
                        LoginService::ActionType actionType);
    void completeDropboxAuthorization(const QUrl& url);

private:
    void broadcast(const std::function<void(LoginViewModelDelegate&)>& call) {
        m_delegates.invoke(call);
    }

    rx::DisposeBag m_disposeBag;
    MulticastDelegate<LoginViewModelDelegate> m_delegates;
    const std::shared_ptr<LoginService> m_loginService;
};

}  // namespace cofferix
