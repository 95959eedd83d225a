#pragma once

namespace cofferix {

// A screen with a busy spinner that file actions start when their work begins and stop when it
// ends. Main thread only.
class AnimationPresenter {
public:
    virtual ~AnimationPresenter() = default;
    virtual void startAnimation() = 0;
    virtual void stopAnimation() = 0;
};

}  // namespace cofferix
