/*
 * Paints a two-state box from one shared style and flips its state on a left click. Each repaint
 * derives a mode from the enabled flag and the stored state, and that mode picks the colours of
 * the box and the mark. Setting the state only repaints, while toggling also emits the signal,
 * later, from the event loop. Lengths are written for a 14-unit box and scaled to the real size.
 */
#include "uikit/controls/LockerCheckbox.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "uikit/style/Palette.h"
#include "uikit/support/DrawingRules.h"

namespace uikit {

namespace {

constexpr qreal kDesignSide = 14;

// Only a size of 0 x 0, which a default QRect has, is replaced; 0 x 20 passes through unchanged.
QSize sizeOrDefault(QSize size) {
    return size.width() == 0 && size.height() == 0
               ? QSize(LockerCheckbox::kDefaultSide, LockerCheckbox::kDefaultSide)
               : size;
}

QColor rgb(int red, int green, int blue, qreal alpha = 1) {
    return QColor::fromRgbF(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

}  // namespace

// The range is checked first because the cast would accept any int, such as 3, and yield a value
// that names no mode.
std::optional<LockerCheckbox::Mode> LockerCheckbox::modeFromRawValue(int raw) {
    if (raw < 0 || raw > 2) {
        return std::nullopt;
    }
    return Mode(raw);
}

const LockerCheckbox::ModeColor& LockerCheckbox::ColorsSet::of(Mode mode) const {
    for (const ModeColor& entry : colors) {
        if (entry.mode == mode) {
            return entry;
        }
    }
    return colors.front();  // every set holds all modes
}

const LockerCheckbox::Style& LockerCheckbox::defaultStyle() {
    static const Style style = [] {
        const QColor greyStart = rgb(103, 106, 110);
        const QColor greyEnd = rgb(64, 69, 75);
        Checkmark checkmark{
            ColorsSet{{{Mode::Checked, rgb(255, 255, 255, 0.85), rgb(255, 255, 255, 0.85)},
                       {Mode::Unchecked, PlatformColors::clear(), PlatformColors::clear()},
                       {Mode::Disabled, PlatformColors::clear(), PlatformColors::clear()}}},
            2.25 / kDesignSide};
        Enclosure enclosure{ColorsSet{{{Mode::Checked, rgb(159, 155, 242), rgb(127, 122, 238)},
                                       {Mode::Unchecked, greyStart, greyEnd},
                                       {Mode::Disabled, greyStart, greyEnd}}},
                            3};
        return Style{checkmark, enclosure};
    }();
    return style;
}

LockerCheckbox::LockerCheckbox(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The frame must be applied before the radius is computed, since width() is read there: 14
    // wide gives 3, 28 wide gives 6.
    setFrame(frame);
    m_layerCornerRadius = width() * defaultStyle().enclosure.cornerRadius / kDesignSide;
}

LockerCheckbox::Mode LockerCheckbox::mode() const {
    // Disabled wins over the stored state, which is kept, so enabling the box again brings back
    // its earlier look.
    if (!isEnabled()) {
        return Mode::Disabled;
    }
    return m_state == 1 ? Mode::Checked : Mode::Unchecked;
}

void LockerCheckbox::setState(int state) {
    m_state = state;
    update();
}

void LockerCheckbox::setFrame(const QRect& frame) {
    move(frame.topLeft());
    pinSize(sizeOrDefault(frame.size()));
}

void LockerCheckbox::pinSize(QSize size) {
    setFixedSize(size);
}

void LockerCheckbox::toggle() {
    m_state = m_state == 0 ? 1 : 0;
    update();
    // Queued so that handlers run after the current mouse event has finished; with this as
    // context, the call is dropped if the box is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { emit actionTriggered(this); }, Qt::QueuedConnection);
}

qreal LockerCheckbox::checkmarkLineWidth() const {
    // The shorter side sets the stroke, so 28 x 14 still gives 1.5 while 28 x 28 gives 3.
    return qMin(width(), height()) * 1.5 / kDesignSide;
}

void LockerCheckbox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) {
        toggle();
    }
}

void LockerCheckbox::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
}

void LockerCheckbox::paintEvent(QPaintEvent* event) {
    const Style& style = defaultStyle();
    const Mode current = mode();
    const qreal w = width();
    const qreal h = height();
    const UpwardAxis axis(h);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath layerClip;
    layerClip.addRoundedRect(rect(), m_layerCornerRadius, m_layerCornerRadius);
    painter.setClipPath(layerClip);

    // The start colour, left showing as a thin line along the top by the body below.
    painter.fillRect(event->rect(), style.enclosure.backgroundColors.of(current).start);

    // In y-up coordinates the negative offset moves the body down by 1/28 of the height, half a
    // unit at 14, before integralRect adjusts it.
    const QRectF body = integralRect(axis.map(QRectF(0, -h / 28, w, h)));
    const qreal radius = w * style.enclosure.cornerRadius / kDesignSide;
    QPainterPath bodyPath;
    bodyPath.addRoundedRect(body, radius, radius);
    // The body clip is undone afterwards, so the mark is limited only by the outer rounded clip.
    painter.save();
    painter.setClipPath(bodyPath, Qt::IntersectClip);
    painter.fillRect(body, style.enclosure.backgroundColors.of(current).end);
    painter.restore();

    // Disabled goes on to stroke the mark too, but in the clear colour.
    if (current == Mode::Unchecked) {
        return;
    }
    QPainterPath mark;
    // The points are in the 14-unit box with y up: at 28 x 28 the mark starts 6 from the left and
    // 13 above the bottom.
    mark.moveTo(axis.map(QPointF(3 / kDesignSide * w, 6.5 / kDesignSide * h)));
    mark.lineTo(axis.map(QPointF(6 / kDesignSide * w, 3.5 / kDesignSide * h)));
    mark.lineTo(axis.map(QPointF(11 / kDesignSide * w, 10 / kDesignSide * h)));
    QPen pen(style.checkmark.colors.of(current).start, checkmarkLineWidth(), Qt::SolidLine,
             Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mark);
}

}  // namespace uikit
