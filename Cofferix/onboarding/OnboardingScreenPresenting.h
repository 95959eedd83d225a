#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "uikit/tooltips/ToolTip.h"

class QWidget;

namespace cofferix {

// A tooltip popover on screen.
class OnboardingPopover {
public:
    virtual ~OnboardingPopover() = default;
    // Closes it; nothing when it is already closed.
    virtual void close() = 0;
    virtual bool isShown() const = 0;
};

// The tour's screens: the intro sheet and the tooltip popovers. GUI thread.
class OnboardingScreenPresenting {
public:
    virtual ~OnboardingScreenPresenting() = default;

    // Presents the intro as a sheet over `splitView`; returns it until it is dismissed, or null
    // when nothing could be shown. Start and skip run their closure before the sheet goes.
    virtual QPointer<QObject> presentIntro(QObject* splitView, std::function<void()> onStart,
                                           std::function<void()> onSkip) = 0;
    // Shows the tooltip pointing at `anchor`. It stays until closed, its anchor goes away or the
    // anchor's window closes.
    virtual std::unique_ptr<OnboardingPopover> showToolTip(QWidget* anchor,
                                                           uikit::ToolTip toolTip) = 0;
};

}  // namespace cofferix
