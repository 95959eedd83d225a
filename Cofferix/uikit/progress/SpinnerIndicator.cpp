/*
 * Draws a ring of fading spokes and moves the bright one on with a timer. Starting and stopping
 * switch the timer and the visibility together.
 */
#include "uikit/progress/SpinnerIndicator.h"

#include <QPainter>

#include "uikit/style/Palette.h"

namespace uikit {

namespace {

constexpr int kSpokes = 12;
constexpr int kStepMs = 80;

}  // namespace

SpinnerIndicator::SpinnerIndicator(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Wraps after the last spoke, so a full turn takes 12 * 80 = 960 ms.
        m_step = (m_step + 1) % kSpokes;
        update();
    });
    hide();
}

void SpinnerIndicator::startAnimation() {
    m_timer.start();
    show();
}

void SpinnerIndicator::stopAnimation() {
    m_timer.stop();
    hide();
}

void SpinnerIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal outer = kSide / 2.0 - 2;
    for (int i = 0; i < kSpokes; ++i) {
        QColor color = Palette::white();
        // Opacity runs from 0.15 to 1 around the ring. At step 3, spoke 3 gets 0.15 and spoke 2
        // gets 0.15 + 0.85 * 11 / 11 = 1, with those before it dimmer.
        color.setAlphaF(0.15 + 0.85 * ((kSpokes + i - m_step) % kSpokes) / (kSpokes - 1));
        painter.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -outer / 2), QPointF(0, -outer));
        // Each spoke is drawn pointing up; the turn of 30 degrees carries the next one round.
        painter.rotate(360.0 / kSpokes);
    }
}

}  // namespace uikit
