#pragma once

#include <functional>

namespace cofferix {

// Shows the file-system failure window; `onRetry` runs when its retry button is pressed. Each
// call shows a new window. Main thread.
class FuseFailurePresenting {
public:
    virtual ~FuseFailurePresenting() = default;
    virtual void present(std::function<void()> onRetry) = 0;
    // Whether a failure window is open now.
    virtual bool isPresenting() const = 0;
};

}  // namespace cofferix
