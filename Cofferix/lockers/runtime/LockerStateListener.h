#pragma once

namespace cofferix {

class Locker;

// Told of a locker's changes, synchronously on the main thread, in registration order. The
// two later ones are optional: their defaults do nothing.
class LockerStateListener {
public:
    virtual ~LockerStateListener() = default;
    virtual void stateChanged(Locker& locker) = 0;
    virtual void syncStateChanged(Locker& /*locker*/, int /*progress*/) {}
    virtual void fileListChanged() {}
};

}  // namespace cofferix
