#pragma once

#include <functional>

namespace cofferix {

// The one process-wide closure that closes the tour's tooltip on screen. A tour sets it when it
// starts showing tooltips; the lockers (when one is mounted and presented) and the file browser's
// add-files, share and leave actions call it. Never reset; calling it with no tooltip shown, or
// before any tour set it, does nothing. GUI thread.
class OnboardingTooltipDismisser {
public:
    static void set(std::function<void()> dismiss);
    static void dismiss();
};

}  // namespace cofferix
