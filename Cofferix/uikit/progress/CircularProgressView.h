#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>
#include <optional>

namespace uikit {

// A small ring with a pie slice growing clockwise from twelve o'clock for a percentage (sync and
// activity buttons). Nothing is drawn while the progress is unknown.
class CircularProgressView : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgressView(QWidget* parent = nullptr);

    const std::optional<int>& lastKnownProgress() const { return m_lastKnownProgress; }
    // Redraws.
    void setLastKnownProgress(std::optional<int> percent);
    const QColor& color() const { return m_color; }
    void setColor(const QColor& color);

    // Where the ring is drawn for `bounds`: truncated to whole pixels, 2 in from each side.
    static QRectF ringRect(const QRectF& bounds);
    // The end angle of the slice in degrees (start 90, clockwise): 90 - p * 360 / 100 in whole
    // numbers, with 100 drawn as 99 so the slice never closes.
    static int pieEndAngle(int percent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<int> m_lastKnownProgress;
    QColor m_color;
};

}  // namespace uikit
