/*
 * Switches a line edit between an active and an inactive look and paints its background beneath
 * the text. Focus, mouse and key handlers call applyActiveState or applyInactiveState, and both
 * end in applyLook, which tells the delegate, picks the colours and asks for a repaint. The
 * background and border appear only after makeLayerBacked. Text placement is separate: placeText
 * turns the cell's rectangle into QLineEdit margins.
 */
#include "uikit/textfields/LockerTextFieldBase.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "uikit/style/Palette.h"
#include "uikit/textfields/LockerTextFieldCell.h"

namespace uikit {

namespace {

// QLineEdit keeps this much room on each side of its text on top of the text margins.
constexpr int kLineEditInnerMargin = 2;

// Covers the three groups so that the colour holds when the window loses focus or the field is
// disabled.
void setColor(QPalette& colors, QPalette::ColorRole role, const QColor& color) {
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colors.setColor(group, role, color);
    }
}

}  // namespace

LockerTextFieldBase::LockerTextFieldBase(QWidget* parent)
    : QLineEdit(parent), m_inactiveBackground(Palette::inactiveFieldBackground()) {
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, true);
    QPalette colors = palette();
    // The base is cleared because QLineEdit paints after the rounded background and would
    // otherwise cover it.
    setColor(colors, QPalette::Base, PlatformColors::clear());
    setPalette(colors);
}

void LockerTextFieldBase::makeLayerBacked() {
    m_layerBacked = true;
    update();
}

// Needed after a new inactive background is set, as the setter only stores it. The delegate is
// told again although the state is the same.
void LockerTextFieldBase::reapplyCurrentState() {
    if (m_currentlyActive) {
        applyActiveState();
    } else {
        applyInactiveState();
    }
}

void LockerTextFieldBase::applyActiveState() {
    applyLook(true);
}

void LockerTextFieldBase::applyInactiveState() {
    applyLook(false);
}

void LockerTextFieldBase::applyLook(bool active) {
    // Set before the delegate is told, so currentlyActive already gives the new state there while
    // the colours are still the old ones.
    m_currentlyActive = active;
    if (auto* delegate = m_delegate.get()) {
        delegate->textFieldActiveStateChanged(active);
    }
    m_background = active ? Palette::activeFieldBackground() : m_inactiveBackground;
    QPalette colors = palette();
    setColor(colors, QPalette::Text, active ? Palette::graphite() : Palette::white85());
    setPalette(colors);
    update();
}

QRectF LockerTextFieldBase::textRect() const {
    return LockerTextFieldCell::drawingRect(QRectF(rect()), fontMetrics().height());
}

void LockerTextFieldBase::setTrailingReserve(int pixels) {
    if (pixels == m_trailingReserve) {
        return;
    }
    m_trailingReserve = pixels;
    placeText();
}

void LockerTextFieldBase::placeText() {
    const QRectF text = textRect();
    const int trailing = qRound(width() - text.right()) - kLineEditInnerMargin;
    // At width 200 the text spans 8 to 193, so the margins are 8 - 2 = 6 and 7 - 2 = 5. A larger
    // reserve replaces the 5 and is not added to it.
    setTextMargins(qRound(text.left()) - kLineEditInnerMargin, 0, qMax(trailing, m_trailingReserve),
                   0);
}

void LockerTextFieldBase::paintEvent(QPaintEvent* event) {
    if (m_layerBacked) {
        // The painter must end with this block, before QLineEdit opens its own on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        painter.fillPath(shape, m_background);
        // A layer's border lies inside its bounds, over the background.
        const qreal inset = kBorderWidth / 2;
        QPainterPath border;
        border.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                              kCornerRadius - inset, kCornerRadius - inset);
        painter.setPen(QPen(Palette::fieldBorder(), kBorderWidth));
        painter.drawPath(border);
    }
    QLineEdit::paintEvent(event);
}

void LockerTextFieldBase::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placeText();
}

void LockerTextFieldBase::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        placeText();
    }
}

void LockerTextFieldBase::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    applyActiveState();
}

void LockerTextFieldBase::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    applyInactiveState();
}

void LockerTextFieldBase::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    // After Return the field still has the focus, so a click brings no focusInEvent and has to
    // restore the active look itself.
    applyActiveState();
}

void LockerTextFieldBase::keyPressEvent(QKeyEvent* event) {
    const bool ends = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keys without text, such as Shift or the arrows, leave the inactive look alone.
    if (!ends && !m_currentlyActive && !event->text().isEmpty()) {
        applyActiveState();  // typing again after Return edits again
    }
    // On Return, QLineEdit emits its signals here, so connected slots run before the inactive look
    // is applied.
    QLineEdit::keyPressEvent(event);
    if (ends) {
        applyInactiveState();
    }
}

}  // namespace uikit
