/*
 * Shows the screen where the user types a recovery key to begin a master password reset. Each edit
 * goes to the view model, which keeps the text so that the screen can be rebuilt with it, and also
 * sets the field's width and the button's state. Return and a click share one path, which strips
 * blanks and asks the view model to unlock. The screen registers as a delegate at the end of
 * construction, hears of a failure that way, and unregisters once when it leaves.
 */
#include "identity/resets/RecoveryKeyUnlockViewController.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "identity/resets/ResetResources.h"
#include "identity/screens/SecretText.h"
#include "shell/DialogPresenter.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/screens/ScreenBackground.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/LockerButtonDTO.h"
#include "uikit/style/LockerLabelDTO.h"
#include "uikit/textfields/LockerTextField.h"

namespace cofferix {

namespace {

QString key(const char* name) {
    return uikit::localizedString(QString::fromLatin1(name));
}

}  // namespace

int RecoveryKeyUnlockViewController::recoveryKeyTextFieldWidthFor(qreal textWidth) {
    if (textWidth < minimalRecoveryKeyTextFieldTextLength) {
        return static_cast<int>(minimalRecoveryKeyTextFieldTextLength + 2 * textInset);
    }
    if (textWidth < maximalRecoveryKeyTextFieldTextLength) {
        return static_cast<int>(std::ceil(textWidth + 2 * textInset));
    }
    return static_cast<int>(maximalRecoveryKeyTextFieldTextLength + 2 * textInset);
}

// Drops blanks that come from typing or pasting a key in groups: "ABCD EFGH" becomes "ABCDEFGH".
// Hyphens, line breaks and letter case are left as they are.
QString RecoveryKeyUnlockViewController::withoutSpacesAndTabs(const QString& text) {
    QString result = text;
    result.remove(QLatin1Char(' '));
    result.remove(QLatin1Char('\t'));
    return result;
}

RecoveryKeyUnlockViewController::RecoveryKeyUnlockViewController(
    ResetMasterPasswordViewModel& viewModel, ScreenCollaborators collaborators, QWidget* parent)
    : QWidget(parent),
      m_viewModel(viewModel),
      m_viewModelAlive(&viewModel),
      m_collaborators(std::move(collaborators)),
      m_recoveryKeyTextFieldWidth(recoveryKeyTextFieldWidthFor(0)),
      m_titleLabel(new uikit::LockerLabel),
      m_subtitleLabel(uikit::LockerLabel::makeWrapping()),
      m_recoveryKeyTextField(new uikit::LockerTextField),
      m_primaryButton(new uikit::LockerButton),
      m_widthAnimation(new QVariantAnimation(this)) {
    loadResetScreenResources();
    setObjectName(QStringLiteral("recoveryKeyUnlockScreen"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    m_recoveryKeyTextField->setObjectName(QStringLiteral("recoveryKeyTextField"));
    m_primaryButton->setObjectName(QStringLiteral("primaryButton"));

    auto* column = new QVBoxLayout;
    column->setSpacing(14);
    column->addWidget(m_titleLabel);
    column->addWidget(m_subtitleLabel);
    column->addSpacing(10);
    column->addWidget(m_recoveryKeyTextField, 0, Qt::AlignLeft);
    column->addSpacing(6);
    column->addWidget(m_primaryButton, 0, Qt::AlignLeft);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(60, 40, 60, 40);
    outer->addStretch(1);
    // The labels, field and button were made without a parent. Joining the screen's own layout
    // gives them one, so Qt deletes them with the screen.
    outer->addLayout(column);
    outer->addStretch(1);

    m_titleLabel->configure(key("reset_password_title"), uikit::LockerLabelDTO::bold24White());
    m_subtitleLabel->configure(key("reset_password_subtitle"),
                               uikit::LockerLabelDTO::regular14White60());
    m_recoveryKeyTextField->configure(key("reset_password_placeholder"),
                                      uikit::LockerLabelDTO::regular14White60(),
                                      QColor(68, 81, 97));
    // Starts at the width for empty text, the same value m_recoveryKeyTextFieldWidth holds, so the
    // first update compares against what is really shown.
    m_recoveryKeyTextField->setFixedSize(m_recoveryKeyTextFieldWidth, 40);
    m_primaryButton->configure(key("reset_password_button_title"),
                               uikit::LockerButtonDTO::primary());
    m_widthAnimation->setDuration(animationContextDurationMs);
    // Connected before the restored text is measured below, since that may already start the
    // animation.
    connect(
        m_widthAnimation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { m_recoveryKeyTextField->setFixedWidth(value.toInt()); });

    // The text typed before, when the flow is shown again where it stopped.
    QString restored = textFromSecret(m_viewModel.resetMasterPasswordDTO().recoveryKey);
    m_recoveryKeyTextField->setText(restored);
    restored.fill(QChar(0));
    // setText does not emit textEdited, so the button and the width are brought up to date by hand
    // here.
    m_primaryButton->setEnabled(!m_recoveryKeyTextField->text().isEmpty());
    updateRecoveryKeyTextFieldWidth();

    // textEdited reports only the user's edits. With textChanged, the clear() in willDisappear
    // would also reach the view model and erase the text kept for showing the screen again.
    connect(m_recoveryKeyTextField, &QLineEdit::textEdited, this, [this] { textChanged(); });
    connect(m_recoveryKeyTextField, &QLineEdit::returnPressed, this,
            [this] { primaryButtonAction(); });
    connect(m_primaryButton, &QPushButton::clicked, this, [this] { primaryButtonAction(); });
    m_viewModel.delegates().add(this);
}

// Covers a screen destroyed without an earlier willDisappear. The child widgets still exist at
// this point, because the QWidget base deletes them afterwards.
RecoveryKeyUnlockViewController::~RecoveryKeyUnlockViewController() {
    willDisappear();
}

// Runs its work once, however often it is called: m_leaving turns away the destructor's call after
// an explicit one. The view model is touched only while m_viewModelAlive holds.
void RecoveryKeyUnlockViewController::willDisappear() {
    if (m_leaving) {
        return;
    }
    m_leaving = true;
    if (m_viewModelAlive) {
        m_viewModel.delegates().remove(this);
    }
    m_recoveryKeyTextField->clear();
}

void RecoveryKeyUnlockViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored. It must neither move the focus nor count as another visit in the analytics.
    if (event->spontaneous()) {
        return;
    }
    m_recoveryKeyTextField->setFocus(Qt::OtherFocusReason);
    if (m_collaborators.track) {
        m_collaborators.track({EventCategory::manageSettings, EventAction::enterRecoveryKeyScreen});
    }
}

void RecoveryKeyUnlockViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    uikit::paintScreenBackground(painter, rect());
}

void RecoveryKeyUnlockViewController::textChanged() {
    QString text = m_recoveryKeyTextField->text();
    // The text is passed on as typed, blanks included, so a restored screen shows what the user
    // entered; blanks are removed only on submission.
    m_viewModel.recoveryKeyChanged(secretFromText(text));
    updateRecoveryKeyTextFieldWidth();
    m_primaryButton->setEnabled(!text.isEmpty());
    text.fill(QChar(0));
}

void RecoveryKeyUnlockViewController::updateRecoveryKeyTextFieldWidth() {
    QString text = m_recoveryKeyTextField->text();
    const qreal width = QFontMetricsF(m_recoveryKeyTextField->font()).horizontalAdvance(text);
    text.fill(QChar(0));
    const int target = recoveryKeyTextFieldWidthFor(width);
    // Compares with the width being animated to, not the current one, so typing during an
    // animation towards the same target does not restart it.
    if (target == m_recoveryKeyTextFieldWidth) {
        return;
    }
    // start() does nothing on a running animation, so it is stopped first. The new run begins at
    // the field's present width, which avoids a jump when the target changes midway.
    m_widthAnimation->stop();
    m_widthAnimation->setStartValue(m_recoveryKeyTextField->width());
    m_widthAnimation->setEndValue(target);
    m_recoveryKeyTextFieldWidth = target;
    m_widthAnimation->start();
}

void RecoveryKeyUnlockViewController::primaryButtonAction() {
    // Return arrives here even while the button is disabled, so this check keeps an empty field
    // from being submitted.
    if (!m_primaryButton->isEnabled()) {
        return;
    }
    if (m_collaborators.leaveClickBreadcrumb) {
        // The breadcrumb carries the button's title and the screen's name, not the typed key.
        m_collaborators.leaveClickBreadcrumb(m_primaryButton->text(),
                                             QStringLiteral("Recovery key unlock"));
    }
    submitRecoveryKey();
}

void RecoveryKeyUnlockViewController::submitRecoveryKey() {
    QString typed = m_recoveryKeyTextField->text();
    QString compact = withoutSpacesAndTabs(typed);
    typed.fill(QChar(0));
    // The secret has to be made before the fill on the next line, which leaves nothing but null
    // characters in compact.
    const CXSecretBytes recoveryKey = secretFromText(compact);
    compact.fill(QChar(0));
    m_viewModel.unlockWithRecoveryKey(recoveryKey);
}

// Shows the same alert whatever the flag says, and leaves the typed text in the field so the user
// can correct it. Without a dialog presenter the failure is not shown here.
void RecoveryKeyUnlockViewController::recoveryKeyUnlockDidFail(bool) {
    if (!m_collaborators.dialogs) {
        return;
    }
    uikit::AlertInformationDataProviding alert;
    alert.title = key("wrong_recovery_key_title");
    alert.subtitle = key("wrong_recovery_key_subtitle");
    alert.firstButtonTitle = key("close");
    m_collaborators.dialogs->showAlert(
        alert, [](DialogPresenter::AlertButton) {}, this);
}

}  // namespace cofferix
