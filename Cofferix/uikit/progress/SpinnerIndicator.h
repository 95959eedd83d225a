#pragma once

#include <QTimer>
#include <QWidget>

namespace uikit {

// A spinning busy indicator: twelve spokes turning while animating, not shown while stopped.
class SpinnerIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 32;

    explicit SpinnerIndicator(QWidget* parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer.isActive(); }

    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};

}  // namespace uikit
