#pragma once

#include <QString>

namespace uikit {

// A screen that shows a caps-lock hint. Implemented by QObjects, which the observer holds weakly.
class CapsLockListener {
public:
    virtual ~CapsLockListener() = default;
    // The identifier it registered under (see CapsLockObserver::makeListenerID).
    virtual QString capsLockListenerID() const = 0;
    // Called after every modifier change; read CapsLockObserver::capsLockEnabled.
    virtual void capsLockStateChanged() = 0;
};

}  // namespace uikit
