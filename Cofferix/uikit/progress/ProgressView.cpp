/*
 * Covers a parent widget with a dimming layer and a spinner, faded through an opacity effect.
 * setVisible() records the wanted state in m_visible, and visibilityAnimation() steers the fade
 * towards it. The widget itself is hidden only when a fade out has finished, so m_visible can be
 * false while the overlay is still on screen. An event filter on the parent keeps the overlay at
 * the parent's size.
 */
#include "uikit/progress/ProgressView.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include "uikit/progress/SpinnerIndicator.h"

namespace uikit {

QColor ProgressView::dimColor() {
    return QColor::fromRgbF(0, 0, 0, 0.5);
}

ProgressView::ProgressView(std::optional<qreal> centerYOffset, bool isTransparent, QWidget* parent)
    : QWidget(parent),
      m_isTransparent(isTransparent),
      m_centerYOffset(centerYOffset.value_or(0)),
      m_progressIndicator(new SpinnerIndicator(this)),
      m_opacity(new QGraphicsOpacityEffect(this)),
      m_fade(new QPropertyAnimation(m_opacity, "opacity", this)) {
    setObjectName(QStringLiteral("progressView"));
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    setGraphicsEffect(m_opacity);
    m_fade->setDuration(kFadeMs);
    // Once faded out it leaves the screen, so it never stands in front of anything.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        // A fade in finishes here too and must leave the overlay shown.
        if (!m_visible) {
            // Calls the base version, as the override would start another fade.
            QWidget::setVisible(false);
        }
    });
    m_visible = false;
    m_progressIndicator->stopAnimation();
    visibilityAnimation();
    // Needed here because a ParentChange sent while the base class is being built doesn't reach
    // this class's event().
    pinToParent();
}

void ProgressView::setVisible(bool visible) {
    m_visible = visible;
    if (visible) {
        m_progressIndicator->startAnimation();
        // Has to be on screen before the fade in, or the fade would run unseen.
        QWidget::setVisible(true);
    } else {
        m_progressIndicator->stopAnimation();
    }
    visibilityAnimation();
}

void ProgressView::visibilityAnimation() {
    // Clicks pass through as soon as hiding begins, not only when the fade ends.
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_visible);
    m_fade->stop();
    // Starts from the present opacity, so a reversal doesn't jump: hiding at 0.4 fades from 0.4 to
    // 0, again over the full duration.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(m_visible ? 1.0 : 0.0);
    m_fade->start();
    if (m_visible) {
        raise();
    }
}

qreal ProgressView::targetOpacity() const {
    return m_fade->endValue().toReal();
}

qreal ProgressView::opacity() const {
    return m_opacity->opacity();
}

void ProgressView::finishAnimation() {
    if (m_fade->state() == QAbstractAnimation::Running) {
        // Jumping to the end sets the final opacity and emits finished, which hides a faded-out
        // overlay. Plain stop() would leave the opacity halfway.
        m_fade->setCurrentTime(m_fade->duration());
    }
}

bool ProgressView::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        pinToParent();
    }
    return QWidget::event(event);
}

void ProgressView::pinToParent() {
    if (m_pinnedParent) {
        // Without this the former parent's resizes would still be delivered here.
        m_pinnedParent->removeEventFilter(this);
    }
    m_pinnedParent = parentWidget();
    if (m_pinnedParent) {
        m_pinnedParent->installEventFilter(this);
        setGeometry(m_pinnedParent->rect());
    }
    placeIndicator();
}

bool ProgressView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pinnedParent && event->type() == QEvent::Resize) {
        // No layout manages the overlay, so it follows the parent by hand.
        setGeometry(m_pinnedParent->rect());
        placeIndicator();
    }
    // The parent still gets its own event.
    return false;
}

void ProgressView::placeIndicator() {
    const QSize size = m_progressIndicator->size();
    // In a 400 by 300 overlay with a 32-pixel spinner and an offset of 20, the spinner goes to x =
    // 184 and y = 134 + 20 = 154.
    m_progressIndicator->move((width() - size.width()) / 2,
                              qRound((height() - size.height()) / 2.0 + m_centerYOffset));
}

void ProgressView::paintEvent(QPaintEvent*) {
    if (!m_isTransparent) {
        QPainter(this).fillRect(rect(), dimColor());
    }
}

void ProgressView::mousePressEvent(QMouseEvent* event) {
    if (m_visible) {
        // Accepting keeps the press from travelling on to the parent.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ProgressView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_visible) {
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace uikit
