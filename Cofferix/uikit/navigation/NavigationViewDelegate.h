#pragma once

namespace uikit {

// Hears the back and forward clicks of a NavigationView. Implemented by QObjects, held weakly.
class NavigationViewDelegate {
public:
    virtual ~NavigationViewDelegate() = default;
    virtual void didPressBackButton() = 0;
    virtual void didPressForwardButton() = 0;
};

}  // namespace uikit
