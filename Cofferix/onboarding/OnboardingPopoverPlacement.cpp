/*
 * Computes a popover's frame, arrow side and arrow tip from three rectangles' worth of plain
 * integers, keeping no state between calls.
 */
#include "onboarding/OnboardingPopoverPlacement.h"

#include <algorithm>

namespace cofferix {

OnboardingPopoverPlacement OnboardingPopoverPlacement::place(const QRect& anchor, const QSize& size,
                                                             const QRect& screen) {
    OnboardingPopoverPlacement placement;
    const int centre = anchor.left() + anchor.width() / 2;
    int left = centre - size.width() / 2;
    // On a screen narrower than the popover its left edge wins.
    left = std::max(screen.left(), std::min(left, screen.right() + 1 - size.width()));

    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the edge just past it.
    const bool roomBelow = anchor.bottom() + 1 + size.height() <= screen.bottom() + 1;
    const bool roomAbove = anchor.top() - size.height() >= screen.top();
    placement.arrowPointsUp = roomBelow || !roomAbove;
    const int top = placement.arrowPointsUp ? anchor.bottom() + 1 : anchor.top() - size.height();
    placement.frame = QRect(QPoint(left, top), size);

    const int inset = kCornerRadius + kArrowHalfWidth;
    // The inset is 8 + 10 = 18. For a popover 300 wide the tip stays within 18 to 282; an anchor
    // centre 10 pixels from the left edge gives 18.
    placement.arrowTipX = std::clamp(centre - left, std::min(inset, size.width() / 2),
                                     std::max(size.width() - inset, size.width() / 2));
    return placement;
}

}  // namespace cofferix
