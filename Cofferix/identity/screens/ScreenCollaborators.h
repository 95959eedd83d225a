#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "common/analytics/TrackableEvent.h"

namespace uikit {
class CapsLockObserver;
}

namespace cofferix {

class DialogPresenter;

// What the identity screens use besides their model.
struct ScreenCollaborators {
    std::shared_ptr<DialogPresenter> dialogs;
    std::function<void(const TrackableEvent&)> track;
    // The crash reports' click breadcrumb: the control's title and the screen's name.
    std::function<void(const QString& control, const QString& screen)> leaveClickBreadcrumb;
    // The shared observer when null; outlives the screens.
    uikit::CapsLockObserver* capsLock = nullptr;
};

// The screens the flows swap: told before they go, so they leave their model at once.
class FlowStepScreen {
public:
    virtual ~FlowStepScreen() = default;
    virtual void willDisappear() = 0;
};

}  // namespace cofferix
