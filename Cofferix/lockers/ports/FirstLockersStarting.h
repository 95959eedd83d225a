#pragma once

#include <memory>

#include "rx/Event.h"
#include "rx/Observable.h"

namespace cofferix {

// Makes the first lockers of a new user. Main thread.
class FirstLockersStarting {
public:
    virtual ~FirstLockersStarting() = default;
    // Whether the flow can run at all; while it cannot, an empty list after a reload is handled
    // as when the flow is not due.
    virtual bool available() const = 0;
    // The flow; one element when it is done.
    virtual rx::Observable<rx::Unit> createFirstLockers() = 0;
};

// Until the locker creation fills the port: no flow.
class NoFirstLockers final : public FirstLockersStarting {
public:
    bool available() const override { return false; }
    rx::Observable<rx::Unit> createFirstLockers() override;
};

}  // namespace cofferix
