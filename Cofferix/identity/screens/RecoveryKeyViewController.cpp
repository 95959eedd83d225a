/*
 * Shows a recovery key and lets the user go on once both boxes are ticked. The constructor
 * attaches the screen to its model, covers it with the progress overlay and calls prepare(); when
 * the model is ready, configureView() fetches the key and fills in the texts. m_configured records
 * that a key was really shown, and without it ticking the boxes does not enable the continue
 * button. On leaving, willDisappear() takes the key off the clipboard and the label before it
 * releases the model.
 */
#include "identity/screens/RecoveryKeyViewController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include "common/CommonError.h"
#include "common/text/TextFunctions.h"
#include "cxinterface/CXSecretBytes.h"
#include "identity/screens/SecretText.h"
#include "shell/DialogPresenter.h"
#include "uikit/controls/FocusAwareLabel.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/decor/DashedLinesView.h"
#include "uikit/progress/ProgressView.h"
#include "uikit/screens/ScreenBackground.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/LockerButtonDTO.h"
#include "uikit/style/LockerLabelDTO.h"
#include "uikit/windows/InteractionDisabledView.h"

namespace cofferix {

// The widgets, layouts and connections must be complete before prepare(), because the model may
// call `ready` at once, still inside this constructor.
RecoveryKeyViewController::RecoveryKeyViewController(std::shared_ptr<RecoveryKeyScreenModel> model,
                                                     ScreenCollaborators collaborators,
                                                     QWidget* parent)
    : QWidget(parent),
      m_model(std::move(model)),
      m_collaborators(std::move(collaborators)),
      m_containerView(new uikit::InteractionDisabledView),
      m_titleLabel(new uikit::LockerLabel),
      m_subtitleLabel(uikit::LockerLabel::makeWrapping()),
      m_recoveryKeyView(new uikit::DashedLinesView),
      m_recoveryKeyLabel(new uikit::FocusAwareLabel),
      m_firstCheckbox(new uikit::LockerButton),
      m_secondCheckbox(new uikit::LockerButton),
      m_continueButton(new uikit::LockerButton),
      m_progressView(new uikit::ProgressView(std::nullopt, false)) {
    loadIdentityScreenResources();
    setObjectName(QStringLiteral("recoveryKeyScreen"));
    m_containerView->setObjectName(QStringLiteral("containerView"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    m_recoveryKeyView->setObjectName(QStringLiteral("recoveryKeyView"));
    m_recoveryKeyLabel->setObjectName(QStringLiteral("recoveryKeyLabel"));
    m_firstCheckbox->setObjectName(QStringLiteral("savedRecoveryInSafePlaceCheckbox"));
    m_secondCheckbox->setObjectName(QStringLiteral("understandThatLoosingLocksMeOutCheckbox"));
    m_continueButton->setObjectName(QStringLiteral("continueButton"));
    m_progressView->setObjectName(QStringLiteral("progressView"));

    auto* keyRow = new QHBoxLayout(m_recoveryKeyView);
    keyRow->setContentsMargins(16, 12, 16, 12);
    keyRow->addWidget(m_recoveryKeyLabel, 0, Qt::AlignCenter);
    // The palette's window colour is painted only with auto-fill on. Alpha 51 of 255 makes it a
    // black of 20% opacity, so the screen's background shows through.
    m_recoveryKeyView->setAutoFillBackground(true);
    QPalette dim = m_recoveryKeyView->palette();
    dim.setColor(QPalette::Window, QColor(0, 0, 0, 51));
    m_recoveryKeyView->setPalette(dim);

    auto* column = new QVBoxLayout(m_containerView);
    column->setContentsMargins(60, 40, 60, 40);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(m_titleLabel);
    column->addWidget(m_subtitleLabel);
    column->addSpacing(6);
    column->addWidget(m_recoveryKeyView);
    column->addSpacing(6);
    column->addWidget(m_firstCheckbox, 0, Qt::AlignLeft);
    column->addWidget(m_secondCheckbox, 0, Qt::AlignLeft);
    column->addSpacing(6);
    column->addWidget(m_continueButton, 0, Qt::AlignLeft);
    column->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_containerView);
    // The overlay is a child but in no layout, so it lies over the container and gets its geometry
    // by hand in showProgress() and showEvent().
    m_progressView->setParent(this);
    m_progressView->setVisible(false);
    m_continueButton->setEnabled(false);
    m_containerView->setViewDelegate(this);

    for (uikit::LockerButton* box : {m_firstCheckbox, m_secondCheckbox}) {
        connect(box, &QPushButton::clicked, this, [this] { updateContinueButton(); });
    }
    connect(m_continueButton, &QPushButton::clicked, this, [this] { continueButtonAction(); });

    // Attached before prepare(), so the model can already report progress or an alert while it
    // prepares.
    m_model->attach(this);
    // The key comes later when it is being made: until then the overlay and no key.
    showProgress();
    m_continueButton->setEnabled(false);
    QPointer<RecoveryKeyViewController> self(this);
    // `ready` may arrive late. The QPointer covers a destroyed screen, and m_leaving one that was
    // swapped out but not yet deleted, which must not fetch or show the key again.
    m_model->prepare([self] {
        if (self && !self->m_leaving) {
            // m_configured is still false here, so lifting the overlay leaves the continue button
            // off.
            self->hideProgress();
            self->configureView();
        }
    });
}

RecoveryKeyViewController::~RecoveryKeyViewController() {
    willDisappear();
}

// Fills the screen once the key can be read. A null or empty key raises an alert and returns
// early: the texts stay unset and m_configured stays false, so the screen cannot be continued.
void RecoveryKeyViewController::configureView() {
    m_continueButton->setEnabled(false);
    const CXSecretBytes* key = m_model->recoveryKey();
    if (!key || key->empty()) {
        uikit::AlertInformationDataProviding alert;
        alert.title = CommonError::failedToGenerateRecoveryKey().errorDescription();
        alert.firstButtonTitle = uikit::localizedString(QStringLiteral("close"));
        showAlert(alert);
        return;
    }
    QString plain = textFromSecret(*key);
    // The grouped text is kept in a member because clearKeyFromClipboard() later compares the
    // clipboard with exactly what was on display.
    m_shownKey = insertingSeparator(QStringLiteral(" "), 5, plain);
    plain.fill(QChar(0));
    m_recoveryKeyLabel->configure(m_shownKey, uikit::LockerLabelDTO::regular14White60());
    // Selected whole by a click or by the keyboard's focus, then copied with the system's copy.
    m_recoveryKeyLabel->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                                Qt::TextSelectableByKeyboard);
    m_recoveryKeyLabel->setFocusPolicy(Qt::StrongFocus);  // Tab reaches it too

    const RecoveryKeyScreenDTO texts = m_model->texts();
    m_titleLabel->configure(uikit::localizedString(texts.titleKey),
                            uikit::LockerLabelDTO::bold24White());
    m_subtitleLabel->configure(uikit::localizedString(texts.subtitleKey),
                               uikit::LockerLabelDTO::regular14White60());
    m_firstCheckbox->configure(uikit::localizedString(texts.firstCheckboxKey),
                               uikit::LockerButtonDTO::checkbox());
    m_secondCheckbox->configure(uikit::localizedString(texts.secondCheckboxKey),
                                uikit::LockerButtonDTO::checkbox());
    m_continueButton->configure(uikit::localizedString(texts.continueKey),
                                uikit::LockerButtonDTO::primary());
    m_continueButton->setEnabled(false);
    const QPointer<RecoveryKeyViewController> self(this);
    // Tracks the selection of the key through the label's focus callback. `track` is optional, and
    // the QPointer guards a callback that outlives the screen.
    m_recoveryKeyLabel->onBecameFirstResponder = [self] {
        if (self && self->m_collaborators.track) {
            self->m_collaborators.track(
                {self->m_model->category(), EventAction::recoveryKeySelectAllAction});
        }
    };
    // Set last, after the key and texts are in place; from here on the boxes can enable the
    // continue button.
    m_configured = true;
}

void RecoveryKeyViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_progressView->setGeometry(rect());
    // The overlay is resized on any show, but the screen is tracked only when the program shows
    // it, not when the window system restores the window.
    if (!event->spontaneous() && m_collaborators.track) {
        m_collaborators.track({m_model->category(), EventAction::recoveryKeyScreen});
    }
}

void RecoveryKeyViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    uikit::paintScreenBackground(painter, rect());
}

// Runs its body once, though both the flow's swap and the destructor call it. The flag goes up
// first, so a late `ready` is ignored. The clipboard comes before the wipe of m_shownKey, which it
// needs for comparison, and the model is released last.
void RecoveryKeyViewController::willDisappear() {
    if (m_leaving) {
        return;
    }
    m_leaving = true;
    clearKeyFromClipboard();
    m_recoveryKeyLabel->clear();
    m_shownKey.fill(QChar(0));
    m_shownKey.clear();
    m_model->leave();
}

// Clears the clipboard only if it holds the whole key, so other things the user copied stay. If
// "ABCDE FGHIJ" was shown, both that text and "ABCDEFGHIJ" match, also with blanks or a line break
// around them. Nothing is done when no key was shown, or when the application object is already
// gone and there is no clipboard to ask.
void RecoveryKeyViewController::clearKeyFromClipboard() {
    if (m_shownKey.isEmpty() || !QGuiApplication::instance()) {
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString withoutSpaces = QString(m_shownKey).remove(QLatin1Char(' '));
    // Selection is the X11 buffer that is filled merely by selecting text with the mouse, so it
    // can hold the key without an explicit copy.
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        const QString held = clipboard->text(mode).trimmed();
        if (!held.isEmpty() && (held == m_shownKey || held == withoutSpaces)) {
            clipboard->clear(mode);
        }
    }
}

void RecoveryKeyViewController::showProgress() {
    m_continueButton->setEnabled(false);
    m_progressView->setGeometry(rect());
    // The overlay and the container are siblings; raised, it covers the container's controls.
    m_progressView->raise();
    m_progressView->setVisible(true);
}

void RecoveryKeyViewController::hideProgress() {
    m_continueButton->setEnabled(m_configured);
    m_progressView->setVisible(false);
}

// Without a dialog presenter the alert is dropped silently. The button callback is empty because
// nothing on this screen depends on the answer.
void RecoveryKeyViewController::showAlert(const uikit::AlertInformationDataProviding& alert) {
    if (m_collaborators.dialogs) {
        m_collaborators.dialogs->showAlert(
            alert, [](DialogPresenter::AlertButton) {}, this);
    }
}

// Takes the keyboard focus from whichever widget in the window has it, the key label for example;
// with nothing focused it does nothing.
void RecoveryKeyViewController::didClickInteractionDisabledView() {
    if (QWidget* focused = window()->focusWidget()) {
        focused->clearFocus();
    }
}

// The button needs both ticks and a configured screen, while the model is told about the ticks
// alone. One box ticked reports false; ticking the second reports true, and unticking either goes
// back to false.
void RecoveryKeyViewController::updateContinueButton() {
    const bool both = m_firstCheckbox->isChecked() && m_secondCheckbox->isChecked();
    m_continueButton->setEnabled(both && m_configured);
    m_model->checkboxesChanged(both);
}

// Checks the button's state again, so a direct call obeys the same condition as a click. The model
// comes last because continuing may take this screen out of the flow.
void RecoveryKeyViewController::continueButtonAction() {
    if (!m_continueButton->isEnabled()) {
        return;
    }
    if (m_collaborators.leaveClickBreadcrumb) {
        m_collaborators.leaveClickBreadcrumb(m_continueButton->text(),
                                             QStringLiteral("Recovery key"));
    }
    m_model->continueAction();
}

}  // namespace cofferix
