#pragma once

#include <QMetaObject>
#include <memory>

#include "shell/inactivity/OSSystemServiceProtocol.h"
#include "shell/inactivity/SignedIn.h"

namespace cofferix {

class SessionEvents;

// Asks its delegate to lock when the screen locks while a user is signed in, also while a locker
// syncs. GUI thread.
class OSSystemService final : public OSSystemServiceProtocol {
public:
    OSSystemService(std::shared_ptr<SessionEvents> events, SignedInCheck signedIn);
    ~OSSystemService() override;

    void setAppLockingDelegate(AppLockingProcessDelegate* delegate) override {
        m_appLockingDelegate = delegate;
    }
    void startObserving() override;

private:
    void screenLocked();

    std::shared_ptr<SessionEvents> m_events;
    SignedInCheck m_signedIn;
    AppLockingProcessDelegate* m_appLockingDelegate = nullptr;
    QMetaObject::Connection m_handler;
};

}  // namespace cofferix
