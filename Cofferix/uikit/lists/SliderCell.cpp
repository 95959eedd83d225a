/*
 * Updates a remembered flag at each drag step, which SettingsSlider reads right afterwards to snap
 * or move freely.
 */
#include "uikit/lists/SliderCell.h"

#include <QtMath>

namespace uikit {

void SliderCell::continueTracking(qreal x, const QList<qreal>& tickMarkLeftEdges) {
    constexpr int kAppLockTickValuesFrom = 7;
    if (m_typeOfSlider == SliderCellType::appLock &&
        tickMarkLeftEdges.size() > kAppLockTickValuesFrom &&
        x >= tickMarkLeftEdges[kAppLockTickValuesFrom]) {
        m_tickValuesOnly = true;
        return;
    }
    for (int i = 0; i + 1 < tickMarkLeftEdges.size(); ++i) {
        // For a tick edge at 70, x 71.5 turns snapping on, 73 turns it off and 75 changes nothing.
        const qreal d = qAbs(tickMarkLeftEdges[i] - x);
        if (d <= 2) {
            m_tickValuesOnly = true;
        } else if (d <= 4) {
            m_tickValuesOnly = false;
        }
    }
}

}  // namespace uikit
