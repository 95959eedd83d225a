#include "uikit/textfields/LockerTextField.h"

#include <QPainter>

#include "uikit/style/Palette.h"

namespace uikit {

namespace {

// The placeholder's look, in both states: the size and weight of regular14White60, silver.
QFont placeholderFont() {
    const LockerLabelDTO style = LockerLabelDTO::regular14White60();
    return systemFont(style.fontSize, style.weight);
}

}  // namespace

LockerTextField::LockerTextField(QWidget* parent) : LockerTextFieldBase(parent) {
    applyInactiveState();
}

void LockerTextField::configure(const QString& placeholder, const LockerLabelDTO& style,
                                const QColor& inactiveBackgroundColor) {
    makeLayerBacked();
    m_placeholder = placeholder;
    setFont(systemFont(style.fontSize, style.weight));
    setInactiveStateBackgroundColor(inactiveBackgroundColor);
    reapplyCurrentState();
}

void LockerTextField::paintEvent(QPaintEvent* event) {
    LockerTextFieldBase::paintEvent(event);
    if (!text().isEmpty() || m_placeholder.isEmpty()) {
        return;
    }
    // Drawn here rather than by QLineEdit, which would take the field's own font.
    QPainter painter(this);
    const QFont font = placeholderFont();
    painter.setFont(font);
    painter.setPen(Palette::silver());
    QRectF area = textRect();
    const qreal lineHeight = QFontMetricsF(font).height();
    area.setTop(area.center().y() - lineHeight / 2);
    area.setHeight(lineHeight);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(m_placeholder, Qt::ElideRight, area.width()));
}

}  // namespace uikit
