#pragma once

#include <QPointer>
#include <QWidget>

#include "onboarding/OnboardingPopoverPlacement.h"
#include "uikit/tooltips/ToolTip.h"

namespace uikit {
class ToolTipViewController;
}

namespace cofferix {

// A tooltip of the tour: a frameless tool window of the anchor's window holding the kit's
// tooltip content, with an arrow at its anchor. Clicks elsewhere leave it open; it follows the
// anchor when the window moves or resizes, and closes (deleting itself) when the anchor or its
// window is hidden or destroyed. GUI thread.
class OnboardingTooltipPopover final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 300;

    OnboardingTooltipPopover(QWidget* anchor, uikit::ToolTip toolTip);

    QWidget* anchor() const { return m_anchor; }
    uikit::ToolTipViewController* content() const { return m_content; }
    const OnboardingPopoverPlacement& placement() const { return m_placement; }

    // Moves it to its anchor on the anchor's screen.
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> m_anchor;
    uikit::ToolTipViewController* m_content;
    OnboardingPopoverPlacement m_placement;
};

}  // namespace cofferix
