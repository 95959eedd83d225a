/*
 * Shows tooltip content in a frameless bubble window that follows its anchor. Showing the window
 * calls place(), which computes m_placement, and paintEvent draws the bubble and its arrow from
 * that. An event filter on the anchor and on its window calls place() again when either moves or
 * resizes, and closes the bubble when either is hidden by the application.
 */
#include "onboarding/OnboardingTooltipPopover.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "uikit/style/Palette.h"
#include "uikit/tooltips/ToolTipViewController.h"

namespace cofferix {

// The anchor must not be null. Its window becomes the parent, so the bubble is destroyed with that
// window at the latest.
OnboardingTooltipPopover::OnboardingTooltipPopover(QWidget* anchor, uikit::ToolTip toolTip)
    : QWidget(anchor->window(), Qt::Tool | Qt::FramelessWindowHint),
      m_anchor(anchor),
      m_content(new uikit::ToolTipViewController(std::move(toolTip), this)) {
    setObjectName(QStringLiteral("onboardingTooltip"));
    // Closing is final: the widget is deleted afterwards, so holders need a guarded pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    m_content->setFixedWidth(kContentWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_content);
    layout->setContentsMargins(0, OnboardingPopoverPlacement::kArrowHeight, 0, 0);

    anchor->installEventFilter(this);
    // Moving the window leaves the anchor's position within its parent unchanged and sends it no
    // Move event, so the window is watched as well.
    anchor->window()->installEventFilter(this);
    connect(anchor, &QObject::destroyed, this, &QWidget::close);
}

void OnboardingTooltipPopover::place() {
    if (!m_anchor) {
        return;
    }
    const QRect anchor(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const QScreen* screen = m_anchor->screen();
    // Without a screen the anchor's own rectangle stands in. That leaves room on neither side, so
    // the bubble goes below.
    const QRect available = screen ? screen->availableGeometry() : anchor;
    // Wrapped text has a height that depends on the width, so ask for it at the fixed content
    // width where the content supports that.
    const int contentHeight = m_content->hasHeightForWidth()
                                  ? m_content->heightForWidth(kContentWidth)
                                  : m_content->sizeHint().height();
    const QSize size(kContentWidth, contentHeight + OnboardingPopoverPlacement::kArrowHeight);
    m_placement = OnboardingPopoverPlacement::place(anchor, size, available);
    // The arrow's room is on the side it points to.
    const int arrow = OnboardingPopoverPlacement::kArrowHeight;
    layout()->setContentsMargins(0, m_placement.arrowPointsUp ? arrow : 0, 0,
                                 m_placement.arrowPointsUp ? 0 : arrow);
    setGeometry(m_placement.frame);
    update();
}

void OnboardingTooltipPopover::showEvent(QShowEvent* event) {
    // Placed before the first paint, and at show time so that the anchor's current position
    // counts.
    place();
    QWidget::showEvent(event);
}

bool OnboardingTooltipPopover::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            if (isVisible()) {
                place();
            }
            break;
        case QEvent::Hide:
            // A minimised window hides its tool windows with it; only a view or a window taken
            // away (a close that went through among them) ends it.
            if (!event->spontaneous()) {
                close();
            }
            break;
        default:
            break;
    }
    // The base class returns false, so the watched widget still receives the event.
    return QWidget::eventFilter(watched, event);
}

void OnboardingTooltipPopover::paintEvent(QPaintEvent*) {
    const int arrow = OnboardingPopoverPlacement::kArrowHeight;
    const int half = OnboardingPopoverPlacement::kArrowHalfWidth;
    const qreal radius = OnboardingPopoverPlacement::kCornerRadius;
    // A one-pixel pen is centred on its path. At a width of 300 the outline runs from 0.5 to 299.5
    // and the stroke fills whole pixels from 0 to 300.
    const QRectF all = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QRectF body =
        m_placement.arrowPointsUp ? all.adjusted(0, arrow, 0, 0) : all.adjusted(0, 0, 0, -arrow);
    const qreal tipX = m_placement.arrowTipX;
    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);
    QPainterPath pointer;
    if (m_placement.arrowPointsUp) {
        // The arrow's base reaches one pixel into the body, so that united() merges both into one
        // outline with no line between them.
        pointer.moveTo(tipX - half, body.top() + 1);
        pointer.lineTo(tipX, all.top());
        pointer.lineTo(tipX + half, body.top() + 1);
    } else {
        pointer.moveTo(tipX - half, body.bottom() - 1);
        pointer.lineTo(tipX, all.bottom());
        pointer.lineTo(tipX + half, body.bottom() - 1);
    }
    pointer.closeSubpath();
    shape = shape.united(pointer);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(uikit::Palette::white10(), 1));
    painter.setBrush(uikit::Palette::popUpBackground());
    painter.drawPath(shape);
}

}  // namespace cofferix
