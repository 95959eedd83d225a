#pragma once

#include "foundation/MulticastDelegate.h"

namespace cofferix {

// Told when the stored renew token is no longer known, so the session must end.
class UserAPIStateListenerServiceDelegate {
public:
    virtual ~UserAPIStateListenerServiceDelegate() = default;
    virtual void renewTokenMissing() = 0;
};

class UserAPIStateListenerServiceProtocol {
public:
    virtual ~UserAPIStateListenerServiceProtocol() = default;
    // Listeners are QObjects implementing the delegate, held weakly. GUI thread only.
    virtual MulticastDelegate<UserAPIStateListenerServiceDelegate>& delegates() = 0;
    // Calls every live listener, from the last added to the first. Safe from any thread: the
    // listeners are QObjects of the GUI thread, so off it the call is posted to the main queue.
    virtual void notifyRenewTokenMissing() = 0;
};

// The fan-out between the API client, which learns that the session cannot be renewed, and
// the main view model, which ends it.
class UserAPIStateListenerService final : public UserAPIStateListenerServiceProtocol {
public:
    MulticastDelegate<UserAPIStateListenerServiceDelegate>& delegates() override {
        return m_delegates;
    }
    void notifyRenewTokenMissing() override;

private:
    MulticastDelegate<UserAPIStateListenerServiceDelegate> m_delegates;
};

}  // namespace cofferix
