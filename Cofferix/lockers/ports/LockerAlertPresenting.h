#pragma once

#include <QString>
#include <functional>

namespace cofferix {

// The alerts of the locker list, over the main window. Nothing blocks. Main thread.
class LockerAlertPresenting {
public:
    virtual ~LockerAlertPresenting() = default;
    // A critical alert with `message` and one button "close".
    virtual void showMountFailure(const QString& message) = 0;
    // The removed-access sheet over the main window's content, only while that window is the
    // active one; `onRemove` runs when its remove button is pressed.
    virtual void showRemovedAccessAlert(std::function<void()> onRemove) = 0;
};

}  // namespace cofferix
