#pragma once

namespace cofferix {

// The tabs of the Preferences window.
enum class PreferencesToolbarItem { general, account, view, security };

// The browser's way to the Preferences window, which lies above it. GUI thread.
class PreferencesPresenting {
public:
    virtual ~PreferencesPresenting() = default;
    // Opens the window on that tab.
    virtual void present(PreferencesToolbarItem item) = 0;
    // Whether the window is open with the View tab chosen.
    virtual bool isViewTabActive() const = 0;
    // Shows the chosen tab's rows again from the stored settings.
    virtual void refreshSelectedTab() = 0;
};

}  // namespace cofferix
