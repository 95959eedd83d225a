/*
 * Draws a button that shows either its icon or a progress ring. The kind decides between the two,
 * and updateAppearance() applies it to the ring's visibility, the enabled state and the repaint.
 * The ring is a child widget that paints itself, so paintEvent() handles only the icon.
 */
#include "cloudsync/screens/LockerActivityTrackingButton.h"

#include <QHBoxLayout>
#include <QMetaMethod>
#include <QPainter>

#include "uikit/progress/CircularProgressView.h"

namespace cofferix {

LockerActivityTrackingButton::LockerActivityTrackingButton(const QSize& size, QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("activityButton"));
    setFixedSize(size);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(progressView());
    updateAppearance();
}

uikit::CircularProgressView* LockerActivityTrackingButton::progressView() {
    if (!m_progressView) {
        m_progressView = new uikit::CircularProgressView(this);
        m_progressView->setObjectName(QStringLiteral("progressView"));
        m_progressView->resize(size());
    }
    return m_progressView;
}

void LockerActivityTrackingButton::setDelegate(
    const std::shared_ptr<LockerActivityTrackingButtonDelegate>& delegate) {
    m_delegate = delegate;
    updateAppearance();
}

void LockerActivityTrackingButton::setProgress(int progress) {
    m_progress = progress;
    progressView()->setLastKnownProgress(progress);
    // The kind only moves from normal to progress: after 30, a later 0 resets the ring's value but
    // does not bring the icon back.
    if (progress > 0 && m_kind == Kind::normal) {
        m_kind = Kind::progress;
    }
    updateAppearance();
}

bool LockerActivityTrackingButton::hasTarget() const {
    return isSignalConnected(QMetaMethod::fromSignal(&QAbstractButton::clicked));
}

void LockerActivityTrackingButton::updateAppearance() {
    const bool ring = m_kind == Kind::progress;
    progressView()->setVisible(ring);
    // A living delegate alone decides, even while the ring shows. Without one, the button is
    // disabled as long as the ring is visible.
    if (const auto delegate = m_delegate.lock()) {
        setEnabled(delegate->shouldEnable(*this));
    } else {
        setEnabled(!ring);
    }
    update();
}

void LockerActivityTrackingButton::paintEvent(QPaintEvent*) {
    if (m_kind == Kind::progress || m_icon.isNull()) {
        return;
    }
    QPainter painter(this);
    // Scaled down in proportion, never up.
    const QSize shown = m_icon.actualSize(size());
    // Centres the icon: one 12 wide in a button 18 wide starts at (18 - 12) / 2 = 3.
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                       shown);
    m_icon.paint(&painter, target, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

}  // namespace cofferix
