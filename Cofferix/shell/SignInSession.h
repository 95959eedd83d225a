#pragma once

#include <QObject>
#include <memory>

#include "api/UserAPIStateListenerService.h"
#include "shell/integrations/LogoutServicePort.h"
#include "signin/LoginViewModelDelegate.h"

namespace cofferix {

class LoginService;
class LoginViewModel;
class MainViewModel;

// The main view model's side of the sign-in and sign-out: it owns the one sign-in view model,
// moves on after a sign-in or a sign-out, and signs out when the service no longer renews the
// token. GUI thread; lives for the run.
class SignInSession final : public QObject,
                            public LoginViewModelDelegate,
                            public LogoutServiceDelegate,
                            public UserAPIStateListenerServiceDelegate {
    Q_OBJECT
public:
    SignInSession(MainViewModel& mainViewModel, std::shared_ptr<LoginService> loginService,
                  std::shared_ptr<LogoutServicePort> logoutService,
                  std::shared_ptr<UserAPIStateListenerServiceProtocol> apiState);
    ~SignInSession() override;

    LoginViewModel& loginViewModel() { return *m_loginViewModel; }

    void didSignIn() override;
    void showAcknowledgements() override;
    void didLogout() override;
    void renewTokenMissing() override;

private:
    MainViewModel& m_mainViewModel;
    std::unique_ptr<LoginViewModel> m_loginViewModel;
    const std::shared_ptr<LogoutServicePort> m_logoutService;
    const std::shared_ptr<UserAPIStateListenerServiceProtocol> m_apiState;
};

}  // namespace cofferix
