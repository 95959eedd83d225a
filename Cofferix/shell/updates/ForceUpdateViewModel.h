#pragma once

#include <functional>

namespace cofferix {

// What the forced-update screen shows, and what its one button offers.
enum class ForceUpdateState { update, downloading, error, restart };
enum class ForceUpdateChoice { update, restart };

// The state of the forced-update screen and the action of its button. GUI thread.
class ForceUpdateViewModel {
public:
    ForceUpdateState state() const { return m_state; }
    // Tells the screen (onStateChanged) when the state changes.
    void setState(ForceUpdateState state);
    void setButtonAction(std::function<void(ForceUpdateChoice)> action) {
        m_buttonAction = std::move(action);
    }
    // The user pressed the button with this choice.
    void choose(ForceUpdateChoice choice);

    std::function<void(ForceUpdateState)> onStateChanged;

private:
    ForceUpdateState m_state = ForceUpdateState::update;
    std::function<void(ForceUpdateChoice)> m_buttonAction;
};

}  // namespace cofferix
