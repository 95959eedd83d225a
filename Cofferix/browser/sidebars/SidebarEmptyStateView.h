#pragma once

#include <QWidget>

namespace uikit {
class LockerLabel;
}

namespace cofferix {

// The left sidebar's row in place of the locker list while the user has none: a panel with a
// clear one-point border, corner radius 4, and one label. The owner styles the label and may
// give the panel a background colour.
class SidebarEmptyStateView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarEmptyStateView(QWidget* parent = nullptr);

    uikit::LockerLabel* titleLabel() const { return m_titleLabel; }
    static constexpr qreal cornerRadius = 4;

    // Paints the border and the rounded corners (and the background, when set) from now on.
    void setUpLayer();
    void setLayerBackground(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uikit::LockerLabel* m_titleLabel;
    bool m_layerSetUp = false;
    QColor m_background = Qt::transparent;
};

}  // namespace cofferix
