#pragma once

#include <QAbstractButton>
#include <QColor>

namespace cofferix {

// One segment of the toolbar's view-options control: its image, tinted dark while the segment
// is on, under a dim white overlay while on and a pressed overlay while the mouse is down. Only
// the control's outer corners are rounded.
class ToolbarSegmentButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class ButtonPosition { left, center, right };

    explicit ToolbarSegmentButton(const QIcon& image, QWidget* parent = nullptr);

    ButtonPosition position() const { return m_position; }
    void setPosition(ButtonPosition position);
    // The rounded corners (CornerMask bits): 5 on the left, 10 on the right, none in the middle.
    unsigned maskedCorners() const;
    qreal cornerRadius() const { return m_position == ButtonPosition::center ? 0 : 4; }

    static constexpr qreal kDimAlpha = 0.65;
    // The application is always dark: the pressed overlay is white.
    static constexpr qreal kClickAlpha = 0.2;
    static QColor checkedTint() { return QColor(74, 79, 87); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ButtonPosition m_position = ButtonPosition::center;
};

}  // namespace cofferix
