#pragma once

#include <QGraphicsEffect>

namespace uikit {

// Draws its widget turned about the widget's centre, as a layer's rotation transform turns the
// layer: any widget spins without painting the turn itself. The angle is in radians, positive
// counter-clockwise on screen, so the status icons' negative spin turns clockwise.
class RotationEffect final : public QGraphicsEffect {
    Q_OBJECT
    Q_PROPERTY(qreal rotation READ rotation WRITE setRotation)
public:
    explicit RotationEffect(QObject* parent = nullptr);

    qreal rotation() const { return m_rotation; }
    void setRotation(qreal radians);

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_rotation = 0;
};

}  // namespace uikit
