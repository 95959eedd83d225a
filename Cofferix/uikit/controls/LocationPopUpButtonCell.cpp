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

// The box's style without the drop-down arrow, whose place the button takes.
class ArrowlessComboStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        if (control == CC_ComboBox) {
            if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
                QStyleOptionComboBox plain(*combo);
                plain.subControls &= ~SC_ComboBoxArrow;
                QProxyStyle::drawComplexControl(control, &plain, painter, widget);
                return;
            }
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_IndicatorArrowDown && qobject_cast<const QComboBox*>(widget)) {
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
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
