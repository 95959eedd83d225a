#pragma once

#include <QPainterPath>
#include <QPen>
#include <QWidget>
#include <optional>

namespace uikit {

// A dashed, rounded frame (white at 20 %, 5 drawn and 3 blank, 2 wide), drawn around the
// recovery key. The frame is one border that follows the bounds at every redraw.
class DashedLinesView : public QWidget {
    Q_OBJECT
public:
    explicit DashedLinesView(QWidget* parent = nullptr);

    struct DashedBorder {
        QRectF frame;
        QPainterPath path;
        QPen pen;
    };
    // The borders the view carries: none before its first redraw, then exactly one.
    int borderCount() const { return m_border ? 1 : 0; }
    const std::optional<DashedBorder>& border() const { return m_border; }
    static constexpr qreal kCornerRadius = 4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<DashedBorder> m_border;
};

}  // namespace uikit
