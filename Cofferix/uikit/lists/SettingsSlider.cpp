/*
 * Handles presses and drags of a slider with tick marks. valueAt turns the pointer's x into a
 * value; a press uses it as it is, while a move first passes x and the tick edges to the
 * SliderCell and then snaps the value if the cell says so.
 */
#include "uikit/lists/SettingsSlider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace uikit {

SettingsSlider::SettingsSlider(SliderCellType type, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), m_cell(type) {
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
}

int SettingsSlider::numberOfTickMarks() const {
    // Qt allows a tick interval of 0, which would divide by zero below.
    const int interval = qMax(1, tickInterval());
    return (maximum() - minimum()) / interval + 1;
}

int SettingsSlider::handleLength() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this)
        .width();
}

QList<qreal> SettingsSlider::tickMarkLeftEdges() const {
    QList<qreal> edges;
    const int handle = handleLength();
    // The knob's centre travels the width less one knob. At width 220, knob 20 and range 0 to 10,
    // tick 3 is at 60 of 200, so its edge is 70, and valueAt(70) gives 3 again.
    const int span = width() - handle;
    const int interval = qMax(1, tickInterval());
    for (int i = 0; i < numberOfTickMarks(); ++i) {
        const int position =
            QStyle::sliderPositionFromValue(minimum(), maximum(), minimum() + i * interval, span);
        edges << position + handle / 2;
    }
    return edges;
}

int SettingsSlider::valueAt(int x) const {
    const int handle = handleLength();
    return QStyle::sliderValueFromPosition(minimum(), maximum(), x - handle / 2, width() - handle);
}

void SettingsSlider::mousePressEvent(QMouseEvent* event) {
    // A press moves the knob straight to the pointer, so a drag starts from there.
    if (event->button() == Qt::LeftButton) {
        setSliderDown(true);
        setSliderPosition(valueAt(event->pos().x()));
        event->accept();
        return;
    }
    QSlider::mousePressEvent(event);
}

void SettingsSlider::mouseMoveEvent(QMouseEvent* event) {
    const qreal x = event->localPos().x();
    // Must come before the flag is read, so that the decision fits this pointer position.
    m_cell.continueTracking(x, tickMarkLeftEdges());
    int value = valueAt(event->pos().x());
    if (m_cell.allowsTickMarkValuesOnly()) {
        const int interval = qMax(1, tickInterval());
        // Ticks count from the minimum: with minimum 1 and interval 5, value 9 is 1.6 intervals up
        // and becomes 11.
        value = minimum() + qRound(qreal(value - minimum()) / interval) * interval;
    }
    setSliderPosition(value);
    event->accept();
}

}  // namespace uikit
