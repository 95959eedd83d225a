#include "uikit/controls/LocationPopUpButtonCell.h"

#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <cmath>

#include "uikit/style/Gradients.h"
#include "uikit/support/KitImages.h"

namespace uikit {

namespace {

const char* const kPopUpButtonName = "locationPopUpButton";

// The box's style without the drop-down arrow, whose place the button takes. Fusion draws the
// arrow whatever the option's parts say, at the place the arrow's rectangle gives: while the box
// is drawn, that rectangle lies outside it. Main thread only, as painting is.
class ArrowlessComboStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* combo = control == CC_ComboBox
                                ? qstyleoption_cast<const QStyleOptionComboBox*>(option)
                                : nullptr;
        if (!combo) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionComboBox arrowless(*combo);
        arrowless.subControls &= ~SC_ComboBoxArrow;
        // Keeps the drawing apart from other boxes' in the style's pixmap cache, whose key reads
        // the active parts; no style acts on this custom bit.
        arrowless.activeSubControls |= SC_CustomBase;
        m_drawingBox = true;
        QProxyStyle::drawComplexControl(control, &arrowless, painter, widget);
        m_drawingBox = false;
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        if (m_drawingBox && control == CC_ComboBox && part == SC_ComboBoxArrow) {
            const QRect box = option->rect;
            return {box.right() + box.width(), box.top(), box.height(), box.height()};
        }
        return QProxyStyle::subControlRect(control, option, part, widget);
    }

private:
    mutable bool m_drawingBox = false;
};

}  // namespace

LocationPopUpButtonCell* LocationPopUpButtonCell::install(QComboBox& box) {
    if (auto* existing = box.findChild<LocationPopUpButtonCell*>(QLatin1String(kPopUpButtonName),
                                                                 Qt::FindDirectChildrenOnly)) {
        return existing;
    }
    // Over a style of the box's own kind (Fusion in the application).
    auto* style = new ArrowlessComboStyle(box.style()->objectName());
    style->setParent(&box);
    box.setStyle(style);
    return new LocationPopUpButtonCell(box);
}

LocationPopUpButtonCell::LocationPopUpButtonCell(QComboBox& box) : QWidget(&box), m_box(box) {
    setObjectName(QLatin1String(kPopUpButtonName));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(buttonSize.toSize());
    box.installEventFilter(this);
    place();
    show();
}

bool LocationPopUpButtonCell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_box && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                              event->type() == QEvent::LayoutDirectionChange)) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void LocationPopUpButtonCell::place() {
    const QSize size = buttonSize.toSize();
    // The trailing edge is the right one left to right and the left one right to left.
    const int inset = static_cast<int>(-buttonTrailingInset);
    const int x =
        m_box.layoutDirection() == Qt::RightToLeft ? inset : m_box.width() - inset - size.width();
    const int y = static_cast<int>(std::lround((m_box.height() - size.height()) / 2.0));
    setGeometry(QRect(QPoint(x, y), size));
    raise();
}

void LocationPopUpButtonCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    QPainterPath shape;
    shape.addRoundedRect(area, cornerRadius, cornerRadius);
    painter.fillPath(shape, Gradients::layerGradient(area, {gradientTop(), gradientBottom()}));
    // Drawn from an image twice as large, so the half-point icon stays sharp.
    const QPixmap arrows = KitImages::pixmap(QStringLiteral("popupArrows"), (iconSize * 2).toSize(),
                                             devicePixelRatioF());
    QRectF icon(QPointF(), iconSize);
    icon.moveCenter(area.center());
    painter.drawPixmap(icon, arrows, QRectF(arrows.rect()));
}

}  // namespace uikit
