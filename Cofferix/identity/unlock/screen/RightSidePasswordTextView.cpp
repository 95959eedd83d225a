/*
 * Lays out the password pane and turns a submit into one call of its delegate. unlockButtonAction
 * empties the field, disables the button and hands the password on; the pane then takes no further
 * submit until resetPasswordField is called. Two independent inputs drive the caps-lock indicator:
 * the observer decides its image, the field's active state its visibility. The notch is a widget
 * mask, and m_notched remembers it so that a resize can cut it again.
 */
#include "identity/unlock/screen/RightSidePasswordTextView.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <algorithm>

#include "cxinterface/CXSecretBytes.h"
#include "identity/unlock/MasterPasswordViewModel.h"
#include "identity/unlock/screen/CapsLockImage.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/Gradients.h"
#include "uikit/style/LockerButtonDTO.h"
#include "uikit/style/LockerLabelDTO.h"
#include "uikit/textfields/CapsLockObserver.h"
#include "uikit/textfields/LockerSecureTextField.h"

namespace cofferix {

RightSidePasswordTextView::RightSidePasswordTextView(uikit::CapsLockObserver& capsLock,
                                                     Breadcrumb breadcrumb, QWidget* parent)
    : QWidget(parent),
      m_capsLock(capsLock),
      m_breadcrumb(std::move(breadcrumb)),
      m_capsLockListenerID(uikit::CapsLockObserver::makeListenerID(QStringLiteral("unlockScreen"))),
      m_titleLabel(new uikit::LockerLabel),
      m_subtitleLabel(uikit::LockerLabel::makeWrapping()),
      m_passwordField(new uikit::LockerSecureTextField),
      m_unlockButton(new uikit::LockerButton),
      m_stripeImageView(new QLabel),
      m_capsLockIndicatorImage(new QLabel) {
    setObjectName(QStringLiteral("rightSidePasswordTextView"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    m_unlockButton->setObjectName(QStringLiteral("unlockButton"));
    m_stripeImageView->setObjectName(QStringLiteral("stripeImageView"));
    m_capsLockIndicatorImage->setObjectName(QStringLiteral("capsLockIndicatorImage"));

    m_stripeImageView->setPixmap(
        QIcon(QStringLiteral(":/cofferix/unlock/images/stripe.svg")).pixmap(QSize(48, 4)));
    m_passwordField->setMinimumWidth(280);
    m_passwordField->setFixedHeight(40);
    m_capsLockIndicatorImage->setFixedSize(20, 20);

    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    fieldRow->addWidget(m_passwordField, 1);
    fieldRow->addWidget(m_capsLockIndicatorImage, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(14);
    column->addWidget(m_stripeImageView, 0, Qt::AlignLeft);
    column->addWidget(m_titleLabel);
    column->addWidget(m_subtitleLabel);
    column->addSpacing(10);
    column->addLayout(fieldRow);
    column->addSpacing(6);
    column->addWidget(m_unlockButton, 0, Qt::AlignLeft);
    auto* outer = new QHBoxLayout(this);
    // The left margin is 72 + 40 = 112 pixels, which keeps the contents 40 pixels clear of the
    // notch at its deepest.
    outer->setContentsMargins(static_cast<int>(radius) + 40, 40, 60, 40);
    // The children were made without a parent; joining the column to this widget's layout makes
    // them its children.
    outer->addLayout(column, 1);
    outer->setAlignment(column, Qt::AlignVCenter);

    // The field's dark look is the kit's dark style.
    m_passwordField->setInactiveStateBackgroundColor(QColor(255, 255, 255, 20));
    resetPasswordField();
    // Registered after the widgets are built, since a caps-lock report changes the indicator
    // label.
    capsLock.registerListener(this);
    m_passwordField->setLockerTextFieldDelegate(this);
    // The flag starts as false, so the indicator stays hidden until the field reports that it is
    // active.
    m_capsLockIndicatorImage->setHidden(!m_shouldCapsLockIndicatorBeShown);
    updateCapsLockIndicator();
    connect(m_unlockButton, &QPushButton::clicked, this, [this] { unlockButtonAction(); });
}

void RightSidePasswordTextView::configure(const UnlockMasterViewModel& model) {
    m_titleLabel->configure(model.title, uikit::LockerLabelDTO::bold24White());
    m_subtitleLabel->configure(model.subtitle, uikit::LockerLabelDTO::regular12White60());
    m_passwordField->setCustomPlaceholder(
        uikit::localizedString(QStringLiteral("enter_master_password_placeholder")));
    // Screen readers take a control's accessible name, so the prompt is set there as well.
    m_passwordField->setAccessibleName(
        uikit::localizedString(QStringLiteral("enter_master_password_placeholder")));
    m_unlockButton->configure(uikit::localizedString(QStringLiteral("unlock_locker_button_title")),
                              uikit::LockerButtonDTO::primary());
    m_stripeImageView->setHidden(!model.shouldShowLock);
}

void RightSidePasswordTextView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF area(rect());
    painter.fillRect(
        area, uikit::Gradients::layerGradient(area, {QColor(30, 32, 36), QColor(51, 56, 61)}));
}

void RightSidePasswordTextView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The mask is a fixed region computed from the size, so a new height needs a new one: at 640
    // the notch spans y 248 to 392, at 800 it spans 328 to 472.
    if (m_notched) {
        applyNotchMask();
    }
}

void RightSidePasswordTextView::resetPasswordField() {
    m_passwordField->clear();
    m_unlockButton->setEnabled(true);
    // Focus is requested only in a visible window; the constructor's call on a pane not yet shown
    // just empties and enables.
    if (m_passwordField->window()->isVisible()) {
        m_passwordField->setFocus(Qt::OtherFocusReason);
    }
}

void RightSidePasswordTextView::applyNotchMask() {
    m_notched = true;
    QPainterPath path;
    // With the odd-even rule, the area covered by both rectangle and circle counts twice and so
    // falls out of the mask. The circle is centred on the left edge, so its right half becomes the
    // notch, while its left half lies outside the widget and shows nothing.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(rect()));
    path.addEllipse(QRectF(-radius, height() / 2.0 - radius, 2 * radius, 2 * radius));
    setMask(QRegion(path.toFillPolygon().toPolygon(), Qt::OddEvenFill));
}

void RightSidePasswordTextView::removeNotchMask() {
    // Without this the next resize would cut the notch again.
    m_notched = false;
    clearMask();
}

void RightSidePasswordTextView::updateCapsLockIndicator() {
    const bool on = m_capsLock.capsLockEnabled();
    // Only the image changes here; a hidden indicator stays hidden but is up to date when the
    // field becomes active.
    showCapsLockImage(*m_capsLockIndicatorImage, on);
}

void RightSidePasswordTextView::textFieldActiveStateChanged(bool isActive) {
    m_shouldCapsLockIndicatorBeShown = isActive;
    m_capsLockIndicatorImage->setHidden(!isActive);
}

void RightSidePasswordTextView::unlockButtonAction() {
    // A disabled button emits no click, but this method can also be called directly; the check
    // stops a second submit while one is under way.
    if (!m_unlockButton->isEnabled()) {
        return;
    }
    if (m_breadcrumb) {
        // The breadcrumb gets the button's caption and the screen name, nothing that was typed.
        m_breadcrumb(m_unlockButton->text(), unlockScreen());
    }
    // The focus is dropped whichever widget of the window holds it; resetPasswordField gives it
    // back to the field.
    if (QWidget* focused = window()->focusWidget()) {
        focused->clearFocus();
    }
    // Must come before the delegate call: for an empty password the delegate resets the pane
    // during that call, and disabling afterwards would undo it.
    m_unlockButton->setEnabled(false);
    // Out of the field at once; the UTF-8 copy is wiped before it goes.
    QString typed = m_passwordField->text();
    m_passwordField->clear();
    QByteArray utf8 = typed.toUtf8();
    typed.fill(QChar(0));
    // Built before the buffer is zeroed; the other way round the delegate would get zeros. The
    // length is in bytes, not characters: "pä" gives 3.
    const CXSecretBytes password(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(utf8.constData()),
                                      static_cast<std::size_t>(utf8.size())));
    std::fill(utf8.begin(), utf8.end(), '\0');
    if (m_delegate) {
        m_delegate->unlockButtonPressed(password);
    }
}

}  // namespace cofferix
