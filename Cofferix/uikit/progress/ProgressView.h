#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace uikit {

class SpinnerIndicator;

// The waiting overlay screens put over themselves: fills its parent, dims it (unless
// transparent), spins an indicator and swallows clicks while shown. It fades in and out over
// 0.2 s; while hidden, clicks go to what lies below. Every way of showing or hiding a widget
// (show(), hide(), setVisible(), through a QWidget pointer too) runs the overlay's own steps.
class ProgressView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 200;

    // `centerYOffset` moves the indicator down from the centre (absent: 0).
    ProgressView(std::optional<qreal> centerYOffset, bool isTransparent, QWidget* parent = nullptr);

    // Shown: spins and fades in; hidden: stops and fades out, then leaves the screen.
    void setVisible(bool visible) override;

    bool visible() const { return m_visible; }
    bool isTransparent() const { return m_isTransparent; }
    SpinnerIndicator* progressIndicator() const { return m_progressIndicator; }
    static QColor dimColor();
    // The opacity the fade is heading for (0 or 1).
    qreal targetOpacity() const;
    // Ends a running fade at once.
    void finishAnimation();
    qreal opacity() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void visibilityAnimation();
    void pinToParent();
    void placeIndicator();

    bool m_visible = false;
    bool m_isTransparent;
    qreal m_centerYOffset;
    SpinnerIndicator* m_progressIndicator;
    QGraphicsOpacityEffect* m_opacity;
    QPropertyAnimation* m_fade;
    QWidget* m_pinnedParent = nullptr;
};

}  // namespace uikit
