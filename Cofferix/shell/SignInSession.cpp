/*
 * Connects the sign-in view model, the logout service and the API state listener to the main view
 * model. It registers itself as a delegate of all three and turns their callbacks into calls on
 * the main view model. A missing renewal token takes the long way: it starts a logout here, and
 * the main view model is told in didLogout.
 */
#include "shell/SignInSession.h"

#include "shell/MainViewModel.h"
#include "signin/LoginViewModel.h"

namespace cofferix {

SignInSession::SignInSession(MainViewModel& mainViewModel,
                             std::shared_ptr<LoginService> loginService,
                             std::shared_ptr<LogoutServicePort> logoutService,
                             std::shared_ptr<UserAPIStateListenerServiceProtocol> apiState)
    : m_mainViewModel(mainViewModel),
      m_loginViewModel(std::make_unique<LoginViewModel>(std::move(loginService))),
      m_logoutService(std::move(logoutService)),
      m_apiState(std::move(apiState)) {
    m_loginViewModel->delegates().add(this);
    if (m_logoutService) {
        m_logoutService->delegates.add(this);
    }
    if (m_apiState) {
        m_apiState->delegates().add(this);
    }
}

// Both services are shared and may outlive this object, so it leaves their delegate lists first.
SignInSession::~SignInSession() {
    if (m_logoutService) {
        m_logoutService->delegates.remove(this);
    }
    if (m_apiState) {
        m_apiState->delegates().remove(this);
    }
}

void SignInSession::didSignIn() {
    m_mainViewModel.signInFinished();
}

void SignInSession::showAcknowledgements() {
    m_mainViewModel.acknowledgementsRequested();
}

void SignInSession::didLogout() {
    m_mainViewModel.loggedOut();
}

void SignInSession::renewTokenMissing() {
    if (m_logoutService) {
        m_logoutService->logout(ActionSelectedFrom::forcedDueToTokenExpiration);
    }
}

}  // namespace cofferix
