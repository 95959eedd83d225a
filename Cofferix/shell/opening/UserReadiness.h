#pragma once

#include <functional>
#include <vector>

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

// While the application has no account state: the user never becomes ready, and what waits for
// it stays waiting.
class UserNeverReady final : public UserReadiness {
public:
    bool isUserReady() const override { return false; }
    void addUserBecameReadyListener(std::function<void()> listener) override {
        m_waiting.push_back(std::move(listener));
    }

private:
    std::vector<std::function<void()>> m_waiting;
};

}  // namespace cofferix
