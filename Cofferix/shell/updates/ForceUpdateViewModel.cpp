/*
 * Relays each state set, even an unchanged one, to the screen and button presses to the stored
 * action; an empty callback is skipped.
 */
#include "shell/updates/ForceUpdateViewModel.h"

namespace cofferix {

void ForceUpdateViewModel::setState(ForceUpdateState state) {
    m_state = state;
    if (onStateChanged) {
        onStateChanged(state);
    }
}

void ForceUpdateViewModel::choose(ForceUpdateChoice choice) {
    if (m_buttonAction) {
        // The action may replace itself.
        auto action = m_buttonAction;
        action(choice);
    }
}

}  // namespace cofferix
