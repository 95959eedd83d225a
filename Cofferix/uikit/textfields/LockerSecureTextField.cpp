/*
 * Sets up a masked line edit and lays a label over it as the placeholder. The label's visibility
 * follows the text, and its geometry is recomputed when the field is resized or the placeholder
 * changes. The looks and the background come from the base class.
 */
#include "uikit/textfields/LockerSecureTextField.h"

#include "uikit/style/Palette.h"

namespace uikit {

LockerSecureTextField::LockerSecureTextField(QWidget* parent)
    : LockerTextFieldBase(parent), m_placeholderView(new LockerLabel(this)) {
    setEchoMode(QLineEdit::Password);
    applyInactiveState();
    makeLayerBacked();
    const LockerLabelDTO textStyle = LockerLabelDTO::thin21White85();
    setFont(systemFont(textStyle.fontSize, textStyle.weight));

    m_placeholderView->setObjectName(QStringLiteral("customPlaceholderView"));
    m_placeholderView->configure(m_customPlaceholder, LockerLabelDTO::regular14White60());
    m_placeholderView->setTextColor(Palette::silver());
    m_placeholderView->setFocusPolicy(Qt::NoFocus);
    // Clicks pass through the label to the field, which then takes the focus and its active look.
    m_placeholderView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholderView->setAutoFillBackground(false);
    // textChanged also fires for setText, so filling or clearing the field from code updates the
    // label too.
    connect(this, &QLineEdit::textChanged, this, [this] { updatePlaceholderVisibility(); });
    placePlaceholder();
}

void LockerSecureTextField::setCustomPlaceholder(const QString& placeholder) {
    m_customPlaceholder = placeholder;
    m_placeholderView->setText(placeholder);
    // The new text has another size hint, so the label needs a new width.
    placePlaceholder();
}

void LockerSecureTextField::updatePlaceholderVisibility() {
    m_placeholderView->setVisible(text().isEmpty());
}

void LockerSecureTextField::placePlaceholder() {
    const int width =
        qMin(m_placeholderView->sizeHint().width(), this->width() - kPlaceholderLeading);
    // In a field 40 high this gives (40 - 20) / 2 - 1 = 9.
    const int top = (height() - kPlaceholderHeight) / 2 + kPlaceholderCenterOffset;
    // A field narrower than the leading gap would give a negative width, so it stops at 0.
    m_placeholderView->setGeometry(kPlaceholderLeading, top, qMax(0, width), kPlaceholderHeight);
}

void LockerSecureTextField::resizeEvent(QResizeEvent* event) {
    LockerTextFieldBase::resizeEvent(event);
    placePlaceholder();
}

}  // namespace uikit
