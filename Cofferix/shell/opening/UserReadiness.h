#pragma once

#include <functional>

namespace cofferix {

// Whether the user is signed in and unlocked, and the work that waits for it. GUI thread.
class UserReadiness {
public:
    virtual ~UserReadiness() = default;
    virtual bool isUserReady() const = 0;
    // Runs `listener` once, when the user next becomes ready; waiting listeners run in the order
    // they were added.
    virtual void addUserBecameReadyListener(std::function<void()> listener) = 0;
};

}  // namespace cofferix
