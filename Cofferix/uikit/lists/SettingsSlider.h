#pragma once

#include <QSlider>

#include "uikit/lists/SliderCell.h"

namespace uikit {

// A horizontal settings slider with tick marks whose knob snaps as its SliderCell decides.
class SettingsSlider : public QSlider {
    Q_OBJECT
public:
    explicit SettingsSlider(SliderCellType type, QWidget* parent = nullptr);

    const SliderCell& cell() const { return m_cell; }
    int numberOfTickMarks() const;
    // The left edges of the tick marks' rectangles (one pixel wide, centred under the knob).
    QList<qreal> tickMarkLeftEdges() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int valueAt(int x) const;
    int handleLength() const;

    SliderCell m_cell;
};

}  // namespace uikit
