#pragma once

#include <QLabel>
#include <QRect>

namespace uikit {

// The info icon that lights up while the mouse is over the area it covered when it was made.
class InfoIconImageView : public QLabel {
    Q_OBJECT
public:
    explicit InfoIconImageView(const QRect& frame = {}, QWidget* parent = nullptr);

    bool showsHoverImage() const { return m_hover; }
    static const QPixmap& normalImage();
    static const QPixmap& hoverImage();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHover(bool hover);

    QRect m_trackingArea;
    bool m_hover = false;
};

}  // namespace uikit
