/*
 * Draws a track and, over it, a gradient bar whose length and colours follow the used share.
 * setProgress() only stores; updateBar() sizes the bar, puts it inside the view the first time and
 * hands the level to applyColors(), which also turns the track on. A resize runs the same path.
 */
#include "cloudsync/screens/QuotaProgressView.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace cofferix {

QuotaGradientView::QuotaGradientView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("quotaGradientView"));
}

void QuotaGradientView::setGradientColor(std::optional<QuotaGradientColor> colors) {
    m_gradientColor = std::move(colors);
}

void QuotaGradientView::paintEvent(QPaintEvent* event) {
    if (m_gradientColor) {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().topRight());
        gradient.setColorAt(0, m_gradientColor->startColor);
        gradient.setColorAt(1, m_gradientColor->endColor);
        painter.fillRect(rect(), gradient);
    }
    QWidget::paintEvent(event);
}

QuotaProgressView::QuotaProgressView(QWidget* parent)
    : QWidget(parent), m_progressView(new QuotaGradientView) {
    setObjectName(QStringLiteral("quotaProgressView"));
}

QuotaProgressView::~QuotaProgressView() {
    // Not yet placed inside: still this view's own.
    if (m_progressView->parent() != this) {
        delete m_progressView;
    }
}

void QuotaProgressView::updateBar() {
    // Rounded to the nearest pixel: a view 320 wide at 97 percent gives 310.4, so 310.
    const int barWidth = static_cast<int>(std::lround(width() * m_progress / 100));
    m_progressView->setGeometry(0, 0, barWidth, height());
    if (m_progressView->parent() != this) {
        m_progressView->setParent(this);
        // setParent() hides a widget, so the bar has to be shown again.
        m_progressView->show();
    }
    applyColors(QuotaUsageViewModel(m_progress).level);
}

void QuotaProgressView::applyColors(QuotaUsageViewModel::Level level) {
    m_progressView->setGradientColor(QuotaGradientColor::forLevel(level));
    m_progressView->update();
    m_showsTrack = true;
    update();
}

QColor QuotaProgressView::trackColor() {
    return QColor::fromRgbF(1, 1, 1, 0.1);
}

void QuotaProgressView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateBar();
}

void QuotaProgressView::paintEvent(QPaintEvent* event) {
    if (m_showsTrack) {
        QPainter painter(this);
        painter.fillRect(rect(), trackColor());
    }
    QWidget::paintEvent(event);
}

}  // namespace cofferix
