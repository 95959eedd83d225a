#pragma once

namespace uikit {

// Hears clicks on an InteractionDisabledView. Implemented by QObjects, held weakly.
class InteractionDisabledViewDelegate {
public:
    virtual ~InteractionDisabledViewDelegate() = default;
    virtual void didClickInteractionDisabledView() = 0;
};

}  // namespace uikit
