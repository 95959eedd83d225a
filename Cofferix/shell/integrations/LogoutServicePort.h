#pragma once

#include "common/analytics/EventLabels.h"
#include "foundation/MulticastDelegate.h"
#include "foundation/ServiceName.h"

namespace cofferix {

// Told when a sign-out has finished, whoever asked for it.
class LogoutServiceDelegate {
public:
    virtual ~LogoutServiceDelegate() = default;
    virtual void didLogout() = 0;
};

// The sign-out as the QA switch needs it. GUI thread.
class LogoutServicePort {
public:
    virtual ~LogoutServicePort() = default;
    virtual void logout(ActionSelectedFrom origin) = 0;

    MulticastDelegate<LogoutServiceDelegate> delegates;
};

// Until accounts can sign in nobody is signed in: a sign-out has nothing to do and finishes at
// once.
class NobodySignedInLogout final : public LogoutServicePort {
public:
    void logout(ActionSelectedFrom) override {
        delegates.invoke(
            [](LogoutServiceDelegate& delegate) { delegate.didLogout(); });
    }
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, LogoutServicePort);
