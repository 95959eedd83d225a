#pragma once

#include <QList>

namespace uikit {

enum class SliderCellType { appLock, iconResize };

// The snapping rule of the settings sliders: within 2 pixels of a tick mark the knob only takes
// tick values, 2 to 4 pixels away it moves freely again, farther away the last decision stays.
// On the auto-lock slider everything from the eighth tick mark rightwards takes tick values only.
class SliderCell {
public:
    explicit SliderCell(SliderCellType type) : m_typeOfSlider(type) {}

    SliderCellType typeOfSlider() const { return m_typeOfSlider; }
    bool allowsTickMarkValuesOnly() const { return m_tickValuesOnly; }
    void setAllowsTickMarkValuesOnly(bool only) { m_tickValuesOnly = only; }

    // One step of a drag, with the pointer at `x` and the left edges of the tick marks' rectangles.
    void continueTracking(qreal x, const QList<qreal>& tickMarkLeftEdges);

private:
    SliderCellType m_typeOfSlider;
    bool m_tickValuesOnly = false;
};

}  // namespace uikit
