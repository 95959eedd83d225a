/*
 * Carries the sign-in service's results to the delegates and hides the progress overlay before it
 * reports an outcome. A log-in or sign-up starts in login(), which ends with a page address or an
 * error; the browser's callback comes in later through handleSignInCallback(), which asks the
 * service whether it takes the callback before completeSignIn() starts the exchange. Results reach
 * the delegates on the main queue through a QPointer, which is tested there because the view model
 * may be gone by then.
 */
#include "signin/LoginViewModel.h"

#include <QPointer>

#include "core/CXCoreError.h"
#include "dispatch/MainQueue.h"
#include "rx/Scheduler.h"

namespace cofferix {

// Rethrowing recovers the type held in the exception_ptr, so the pointer must not be null. An
// exception of another type, such as std::bad_alloc, gets the text of CommonError::unknown().
QString signInErrorDescription(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CommonError& e) {
        return e.errorDescription();
    } catch (const CXCoreError& e) {
        return e.errorDescription();
    } catch (...) {
        return CommonError::unknown().errorDescription();
    }
}

LoginViewModel::LoginViewModel(std::shared_ptr<LoginService> loginService, QObject* parent)
    : QObject(parent), m_loginService(std::move(loginService)) {}

void LoginViewModel::login(bool signup) {
    broadcast([](LoginViewModelDelegate& d) { d.setLoadingHidden(false); });
    QPointer<LoginViewModel> self(this);
    m_loginService->openAuthenticationPage(signup, [self](std::variant<QUrl, CommonError> result) {
        // Queued rather than called in place, so the delegates are reached from the main queue
        // even if the completion runs before openAuthenticationPage() returns.
        dispatch::main().async([self, result = std::move(result)] {
            if (!self) {
                return;
            }
            self->broadcast([](LoginViewModelDelegate& d) { d.setLoadingHidden(true); });
            // The page, like the error below, lives in the result owned by this queued call. A
            // delegate that needs it after the broadcast must keep a copy.
            if (const QUrl* page = std::get_if<QUrl>(&result)) {
                self->broadcast([page](LoginViewModelDelegate& d) { d.openSignInPage(*page); });
            } else {
                const CommonError& error = std::get<CommonError>(result);
                self->broadcast([&error](LoginViewModelDelegate& d) {
                    d.didFailOpeningAuthenticationPage(error);
                });
            }
        });
    });
}

// A refused callback shows nothing: whatever opened it learns nothing, and the sign-in in
// progress goes on.
void LoginViewModel::handleSignInCallback(const LoginService::LoginParameters& parameters) {
    // fetchToken() refuses such a callback as well, but by then completeSignIn() has shown the
    // overlay, and the missingParamsForTokenFetch error would reach didFailSignIn(). Asking first
    // prevents both.
    if (m_loginService->acceptsCallback(parameters.state)) {
        completeSignIn(parameters.token, parameters.state, parameters.actionType);
    }
}

void LoginViewModel::handleDropboxCallback(const QUrl& url) {
    completeDropboxAuthorization(url);
}

void LoginViewModel::handleAcknowledgements() {
    broadcast([](LoginViewModelDelegate& d) { d.showAcknowledgements(); });
}

void LoginViewModel::handleOpenedURLFailure(const OpenedURLFailure& failure) {
    QPointer<LoginViewModel> self(this);
    dispatch::main().async([self, failure] {
        if (self) {
            self->broadcast(
                [&failure](LoginViewModelDelegate& d) { d.didFailOpeningURL(failure); });
        }
    });
}

void LoginViewModel::completeSignIn(const QString& exchangeToken, const QString& state,
                                    LoginService::ActionType actionType) {
    broadcast([](LoginViewModelDelegate& d) { d.setLoadingHidden(false); });
    QPointer<LoginViewModel> self(this);
    // Subscribing is what starts the exchange, so a second call starts a second one. The dispose
    // bag ties the subscription to the view model's lifetime.
    m_loginService->fetchTokenObservable(exchangeToken, state, actionType)
        .observeOn(rx::MainScheduler())
        .subscribe(
            [self](const rx::Unit&) {
                if (self) {
                    self->broadcast([](LoginViewModelDelegate& d) { d.setLoadingHidden(true); });
                    self->broadcast([](LoginViewModelDelegate& d) { d.didSignIn(); });
                }
            },
            [self](rx::Error error) {
                if (self) {
                    self->broadcast([](LoginViewModelDelegate& d) { d.setLoadingHidden(true); });
                    self->broadcast(
                        [&error](LoginViewModelDelegate& d) { d.didFailSignIn(error); });
                }
            })
        .disposed(m_disposeBag);
}

// Without the Dropbox transfer there is no service to exchange the code with.
void LoginViewModel::completeDropboxAuthorization(const QUrl&) {
    broadcast([](LoginViewModelDelegate& d) {
        d.didFailDropboxAuthorization(QStringLiteral("failedToGetAccessToken"));
    });
}

}  // namespace cofferix
