#pragma once

#include <QRect>
#include <functional>
#include <optional>

#include "uikit/windows/WindowWithoutToolbar.h"

namespace cofferix {

class FuseFailureViewController;

// The file-system failure window: the key window's frame (or the default main window's),
// centred, then moved left and down by fuseWindowOffset, kept on the screen.
class FuseFailureWindow : public uikit::WindowWithoutToolbar {
    Q_OBJECT
public:
    explicit FuseFailureWindow(QWidget* parent = nullptr);

    static constexpr int fuseWindowOffset = 200;
    static constexpr QSize kDefaultSize{1200, 800};

    FuseFailureViewController* fuseFailureViewController() const { return m_viewController; }
    std::function<void()> onRetry;

    // The frame for a key window's frame (none: the default size) on a screen's available area.
    static QRect frameFor(const std::optional<QRect>& keyWindowFrame, const QRect& screen);

private:
    FuseFailureViewController* m_viewController;
};

}  // namespace cofferix
