#pragma once

#include <QRect>
#include <QSize>

namespace cofferix {

// Where a tooltip popover goes: below its anchor with its arrow pointing up at the anchor's lower
// edge, or above it with the arrow pointing down when the screen has no room below but has
// room above; moved sideways to stay on the screen, the arrow still at the anchor's centre as far
// as the rounded corners allow. Rectangles in global coordinates.
struct OnboardingPopoverPlacement {
    static constexpr int kArrowHeight = 10;
    static constexpr int kArrowHalfWidth = 10;
    static constexpr int kCornerRadius = 8;

    QRect frame;  // `size`, arrow included
    bool arrowPointsUp = true;
    int arrowTipX = 0;  // from the frame's left edge

    static OnboardingPopoverPlacement place(const QRect& anchor, const QSize& size,
                                            const QRect& screen);
    bool operator==(const OnboardingPopoverPlacement&) const = default;
};

}  // namespace cofferix
