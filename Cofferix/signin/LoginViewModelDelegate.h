#pragma once

#include <QString>
#include <QUrl>
#include <exception>

#include "common/CommonError.h"

namespace cofferix {

// Why an opened URL was not handled, as the URL opening service reports it.
struct OpenedURLFailure {
    // The service's authorizationFailed: the screen shows its own text.
    bool authorizationFailed = false;
    QString description;
};

// What the sign-in view model tells its screen and the main view model. Every requirement has
// a default that does nothing. GUI thread.
class LoginViewModelDelegate {
public:
    virtual ~LoginViewModelDelegate() = default;

    // false: show the progress overlay; true: hide it.
    virtual void setLoadingHidden(bool) {}
    virtual void didSignIn() {}
    // A CommonError or a core-client error.
    virtual void didFailSignIn(const std::exception_ptr&) {}
    virtual void didFailOpeningURL(const OpenedURLFailure&) {}
    virtual void showAcknowledgements() {}
    virtual void openSignInPage(const QUrl&) {}
    virtual void didFailOpeningAuthenticationPage(const CommonError&) {}
    // The Dropbox transfer's steps; its service reports "failedToGetAccessToken" while absent.
    virtual void didReceiveDropboxFlowStep(const QUrl&) {}
    virtual void didFailDropboxAuthorization(const QString&) {}
};

// The text of a sign-in failure: the error's description.
QString signInErrorDescription(const std::exception_ptr& error);

}  // namespace cofferix
