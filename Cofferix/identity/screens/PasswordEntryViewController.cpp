/*
 * Runs a password entry step in which one secret is mirrored across two stacked fields, one masked
 * and one readable. An edit goes through syncPasswordFields(), which refreshes m_password, the
 * other field and the model; the model answers through the callback given to attach(), which
 * switches the primary button and the hint. The toggle changes which field is visible, and
 * placeIndicator() then lays out the controls drawn over the field's end. Showing the screen
 * refills the fields from the model or from m_password, while willDisappear() detaches the model
 * and empties them.
 */
#include "identity/screens/PasswordEntryViewController.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include "identity/screens/SecretText.h"
#include "identity/unlock/screen/CapsLockImage.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/screens/ScreenBackground.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/LockerButtonDTO.h"
#include "uikit/style/LockerLabelDTO.h"
#include "uikit/textfields/CapsLockObserver.h"
#include "uikit/textfields/LockerSecureTextField.h"
#include "uikit/textfields/LockerTextField.h"

namespace cofferix {

namespace {

// What differs between the two kinds, as string literals, so a copy of the struct stays valid for
// the whole run and can be fetched again wherever a text is needed.
struct KindTexts {
    const char* subtitleKey;  // none on the confirmation
    const char* placeholderKey;
    const char* buttonKey;
    // Under the field while the flow refuses the typed entry.
    const char* refusedKey;
    // Prefix handed to makeListenerID() for this screen's caps-lock listener.
    const char* listenerBase;
    const char* breadcrumbScreen;
    // Tracked each time the screen is shown by the program itself, not by the window system.
    EventAction appearedAction;
};

// Takes the kind as a parameter because the constructor already needs the texts in its initialiser
// list. Whatever is not `create` gets the confirmation's texts.
KindTexts textsOf(PasswordEntryViewController::Kind kind) {
    if (kind == PasswordEntryViewController::Kind::create) {
        return {"create_master_password_subtitle",
                "create_master_password_placeholder",
                "create_master_password_button_title",
                "create_password_too_short_label",
                "CreateMP",
                "Create password",
                EventAction::masterPassFirstScreen};
    }
    return {nullptr,
            "confirm_password_placeholder_text",
            "confirm_master_password_button_title",
            "confirm_password_mismatch_label",
            "ConfirmMP",
            "Confirm pass",
            EventAction::masterPassSecondScreen};
}

QString key(const char* name) {
    return uikit::localizedString(QString::fromLatin1(name));
}

}  // namespace

// `collaborators` is moved into its member before m_capsLock is initialised, so the observer is
// looked up in the member and not in the emptied parameter; the declaration order in the class
// keeps this true. Without an observer among the collaborators the shared one is used. The
// observer is held by reference and must outlive the screen.
PasswordEntryViewController::PasswordEntryViewController(Kind kind,
                                                         std::shared_ptr<PasswordScreenModel> model,
                                                         ScreenCollaborators collaborators,
                                                         QWidget* parent)
    : QWidget(parent),
      m_kind(kind),
      m_model(std::move(model)),
      m_collaborators(std::move(collaborators)),
      m_capsLock(m_collaborators.capsLock ? *m_collaborators.capsLock
                                          : uikit::CapsLockObserver::shared()),
      m_capsLockListenerID(
          uikit::CapsLockObserver::makeListenerID(QString::fromLatin1(textsOf(kind).listenerBase))),
      m_titleLabel(new uikit::LockerLabel),
      m_subtitleLabel(uikit::LockerLabel::makeWrapping()),
      m_fieldArea(new QWidget),
      m_secureField(new uikit::LockerSecureTextField),
      m_plainField(new uikit::LockerTextField),
      m_capsLockIndicatorImage(new QLabel(m_fieldArea)),
      m_whiteCoverImage(new QLabel(m_fieldArea)),
      m_showPasswordButton(new uikit::LockerButton(m_fieldArea)),
      m_primaryButton(new uikit::LockerButton),
      m_minimumPasswordLengthLabel(new uikit::LockerLabel) {
    loadIdentityScreenResources();
    const KindTexts texts = textsOf(kind);
    setObjectName(kind == Kind::create ? QStringLiteral("createPasswordScreen")
                                       : QStringLiteral("confirmPasswordScreen"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    m_secureField->setObjectName(QStringLiteral("securePasswordTextfield"));
    m_plainField->setObjectName(QStringLiteral("passwordTextField"));
    m_capsLockIndicatorImage->setObjectName(QStringLiteral("capsLockIndicatorImage"));
    m_whiteCoverImage->setObjectName(QStringLiteral("whiteCoverImage"));
    m_showPasswordButton->setObjectName(QStringLiteral("showPasswordButton"));
    m_primaryButton->setObjectName(QStringLiteral("primaryButton"));
    m_minimumPasswordLengthLabel->setObjectName(QStringLiteral("minimumPasswordLengthLabel"));

    // Both fields share cell (0, 0). One of them is hidden at a time, so switching between them
    // does not move the layout.
    auto* fields = new QGridLayout(m_fieldArea);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(m_secureField, 0, 0);
    fields->addWidget(m_plainField, 0, 0);
    m_fieldArea->setFixedSize(360, 40);
    m_capsLockIndicatorImage->setFixedSize(20, 20);
    m_whiteCoverImage->setAutoFillBackground(false);

    auto* column = new QVBoxLayout;
    column->setSpacing(14);
    column->addWidget(m_titleLabel);
    column->addWidget(m_subtitleLabel);
    column->addSpacing(10);
    column->addWidget(m_fieldArea, 0, Qt::AlignLeft);
    column->addWidget(m_minimumPasswordLengthLabel);
    column->addSpacing(6);
    column->addWidget(m_primaryButton, 0, Qt::AlignLeft);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(60, 40, 60, 40);
    outer->addStretch(1);
    // The column was built without a parent; here its widgets become children of the screen. This
    // has to come before code that shows or hides them, since a widget without a parent would open
    // as a window of its own.
    outer->addLayout(column);
    outer->addStretch(1);

    m_titleLabel->configure(uikit::localizedString(m_model->titleKey()),
                            uikit::LockerLabelDTO::bold24White());
    if (texts.subtitleKey) {
        m_subtitleLabel->configure(key(texts.subtitleKey),
                                   uikit::LockerLabelDTO::regular14White60());
    } else {
        m_subtitleLabel->hide();
    }
    // Styled like the secure field, so showing the text keeps the field's box.
    m_plainField->configure(key(texts.placeholderKey), uikit::LockerLabelDTO::regular14White60(),
                            QColor(68, 81, 97));
    // The same box in both modes, whatever each field's type size asks for.
    m_plainField->setFixedHeight(m_secureField->sizeHint().height());
    m_secureField->setFixedHeight(m_secureField->sizeHint().height());
    m_secureField->setCustomPlaceholder(key(texts.placeholderKey));
    m_plainField->setAccessibleName(key(texts.placeholderKey));
    m_secureField->setAccessibleName(key(texts.placeholderKey));
    m_secureField->setInactiveStateBackgroundColor(QColor(68, 81, 97));
    m_primaryButton->configure(key(texts.buttonKey), uikit::LockerButtonDTO::primary());
    m_primaryButton->setAccessibleName(key(texts.buttonKey));
    // Off until the model says otherwise through the attach() callback. updateEntryMessage() reads
    // this state, so it is set before the first call.
    m_primaryButton->setEnabled(false);
    // Clicking show/hide leaves the keyboard in the field; Tab still reaches the button.
    m_showPasswordButton->setFocusPolicy(Qt::TabFocus);
    updateEntryMessage();
    // Sets the starting state of everything that depends on the visibility: which field is hidden,
    // the toggle's title and size, and the indicator's place.
    setPasswordVisibility(false);
    m_showPasswordButton->raise();
    m_showPasswordButton->hide();
    m_capsLock.registerListener(this);
    m_secureField->setLockerTextFieldDelegate(this);
    updateCapsLockIndicatorVisibility();
    updateCapsLockIndicator();

    for (QLineEdit* field :
         {static_cast<QLineEdit*>(m_secureField), static_cast<QLineEdit*>(m_plainField)}) {
        // textEdited reports the user's edits but not setText(), so copying the text into the
        // other field does not come back here as another edit.
        connect(field, &QLineEdit::textEdited, this, [this] { syncPasswordFields(); });
        connect(field, &QLineEdit::returnPressed, this, [this] { primaryButtonAction(); });
    }
    connect(m_showPasswordButton, &QPushButton::clicked, this,
            [this] { showPasswordButtonAction(); });
    connect(m_primaryButton, &QPushButton::clicked, this, [this] { primaryButtonAction(); });

    QPointer<PasswordEntryViewController> self(this);
    // The QPointer turns a call that arrives after the screen's destruction into nothing. The hint
    // is refreshed after the button because it is derived from the button's state.
    m_model->attach([self](bool enabled) {
        if (self) {
            self->m_primaryButton->setEnabled(enabled);
            self->updateEntryMessage();
        }
    });
    // Lets willDisappear() pair this attach() with exactly one detach().
    m_attached = true;
}

// Covers a screen destroyed without having been swapped out. The child fields still exist at this
// point, since QWidget's destructor deletes them after this body, so they can still be emptied.
PasswordEntryViewController::~PasswordEntryViewController() {
    willDisappear();
}

// May run twice, first when the flow swaps the step and again from the destructor. m_attached
// keeps detach() to one call, and emptying the fields again changes nothing. The model is detached
// first and setText() emits no textEdited, so the model does not take the emptied fields for a
// new, empty entry.
void PasswordEntryViewController::willDisappear() {
    if (m_attached) {
        m_attached = false;
        m_model->detach();
    }
    setBothFields(QString());
    m_password = CXSecretBytes();
}

void PasswordEntryViewController::setBothFields(const QString& text) {
    m_secureField->setText(text);
    m_plainField->setText(text);
}

void PasswordEntryViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Returning here keeps the typed text as it is and does not track the screen a
    // second time.
    if (event->spontaneous()) {
        return;
    }
    // With nothing to restore, m_password keeps the text last typed on this screen.
    if (std::optional<CXSecretBytes> restored = m_model->restoredPassword()) {
        m_password = std::move(*restored);
    }
    QString text = textFromSecret(m_password);
    setBothFields(text);
    text.fill(QChar(0));
    // The toggle appears only when there is text to reveal. Its hidden state must be settled
    // before placeIndicator(), which reserves room for it accordingly.
    m_showPasswordButton->setHidden(m_password.empty());
    placeIndicator();
    updateEntryMessage();
    (m_shouldPasswordBeShown ? static_cast<QWidget*>(m_plainField) : m_secureField)
        ->setFocus(Qt::OtherFocusReason);
    if (m_collaborators.track) {
        m_collaborators.track({EventCategory::userOnboarding, textsOf(m_kind).appearedAction});
    }
}

void PasswordEntryViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    uikit::paintScreenBackground(painter, rect());
}

void PasswordEntryViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeIndicator();
}

// Copies the edited field into m_password and the other field, then tells the model. The order
// matters: the model gets the new secret before the hint is worked out, because its answer may
// switch the primary button.
void PasswordEntryViewController::syncPasswordFields() {
    // isHidden() tells which field was explicitly hidden, so it gives the right answer even while
    // the screen itself is not on display, when isVisible() would be false for both.
    QLineEdit* visible = m_secureField->isHidden() ? static_cast<QLineEdit*>(m_plainField)
                                                   : static_cast<QLineEdit*>(m_secureField);
    QLineEdit* other = visible == m_secureField ? static_cast<QLineEdit*>(m_plainField)
                                                : static_cast<QLineEdit*>(m_secureField);
    QString text = visible->text();
    m_password = secretFromText(text);
    other->setText(text);
    text.fill(QChar(0));
    m_showPasswordButton->setHidden(m_password.empty());
    placeIndicator();
    m_model->passwordChanged(m_password);
    // Called here as well as in the attach() callback, because the model may have no change to
    // report. With the first character typed, for instance, the button can simply stay disabled
    // while the hint must still turn from neutral to refused.
    updateEntryMessage();
}

// Works out the refusal from two facts: there is text, and the primary button is off. An empty
// entry therefore shows the neutral length hint, "abc" with the button off shows the refusal in
// amber, and the same text with the button on returns to the neutral hint.
void PasswordEntryViewController::updateEntryMessage() {
    const bool refused = !m_password.empty() && !m_primaryButton->isEnabled();
    const char* messageKey = refused ? textsOf(m_kind).refusedKey : "minimum_password_length_label";
    m_minimumPasswordLengthLabel->configure(key(messageKey),
                                            refused ? uikit::LockerLabelDTO::regular11Amber()
                                                    : uikit::LockerLabelDTO::regular11White60());
}

QLineEdit* PasswordEntryViewController::visibleField() const {
    return m_shouldPasswordBeShown ? static_cast<QLineEdit*>(m_plainField)
                                   : static_cast<QLineEdit*>(m_secureField);
}

// Switches fields without touching their text, which syncPasswordFields() keeps equal. The flag is
// set first because updateCapsLockIndicator() and visibleField() read it.
void PasswordEntryViewController::setPasswordVisibility(bool shown) {
    // Hiding the focused field would hand the focus on to the next control.
    const bool typing = m_secureField->hasFocus() || m_plainField->hasFocus();
    m_shouldPasswordBeShown = shown;
    updateCapsLockIndicator();
    updateCapsLockIndicatorVisibility();
    m_secureField->setHidden(shown);
    m_plainField->setHidden(!shown);
    const QString toggleTitle =
        key(shown ? "hide_password_button_title" : "show_password_button_title").toUpper();
    m_showPasswordButton->configure(toggleTitle, uikit::LockerButtonDTO::passwordToggle());
    m_showPasswordButton->setAccessibleName(toggleTitle);
    // The two titles can differ in width, and placeIndicator() measures the button, so it is
    // resized before being placed.
    m_showPasswordButton->adjustSize();
    placeIndicator();
    if (typing) {
        visibleField()->setFocus(Qt::OtherFocusReason);
    }
}

// Focuses the field whatever had the focus before. setPasswordVisibility() does so only if a field
// already had it, which is not the case when the button was reached with Tab.
void PasswordEntryViewController::showPasswordButtonAction() {
    setPasswordVisibility(!m_shouldPasswordBeShown);
    visibleField()->setFocus(Qt::OtherFocusReason);
}

// Return in either field lands here too, even while the button is disabled, so the state is
// checked before anything is recorded or passed on. The model is called last because its action
// may move the flow on and take this screen out.
void PasswordEntryViewController::primaryButtonAction() {
    if (!m_primaryButton->isEnabled()) {
        return;
    }
    if (m_collaborators.leaveClickBreadcrumb) {
        m_collaborators.leaveClickBreadcrumb(m_primaryButton->text(),
                                             QString::fromLatin1(textsOf(m_kind).breadcrumbScreen));
    }
    m_model->primaryAction();
}

// The caps-lock image is on only for masked text. The width is 40 when it is on or the plain text
// is shown, and 45 when the text is masked and caps lock is off. The same number serves as the
// indicator's offset and the cover's width, so their left edges line up.
void PasswordEntryViewController::updateCapsLockIndicator() {
    const bool on = m_capsLock.capsLockEnabled() && !m_shouldPasswordBeShown;
    showCapsLockImage(*m_capsLockIndicatorImage, on);
    const int constant = on || m_shouldPasswordBeShown ? constraintForHide : constraintForShow;
    m_capsLockIndicatorTrailing = constant;
    m_whiteCoverWidth = constant;
    placeIndicator();
}

void PasswordEntryViewController::textFieldActiveStateChanged(bool isActive) {
    m_shouldCapsLockIndicatorBeShown = isActive;
    updateCapsLockIndicatorVisibility();
}

// The image and its cover follow one flag, which placeIndicator() also reads to decide whether the
// text must make room for them.
void PasswordEntryViewController::updateCapsLockIndicatorVisibility() {
    m_capsLockIndicatorImage->setHidden(!m_shouldCapsLockIndicatorBeShown);
    m_whiteCoverImage->setHidden(!m_shouldCapsLockIndicatorBeShown);
    placeIndicator();
}

// Places the controls that lie over the fields and are in no layout. With the area 360 wide, a
// visible button 60 wide and a cover of 45, the button starts at 360 - 60 - 8 = 292, and cover and
// indicator start at 360 - 60 - 45 = 255. Run this again after a change to the button's size or
// visibility, to the cover's width or to the indicator flag.
void PasswordEntryViewController::placeIndicator() {
    const int width = m_fieldArea->width();
    const int height = m_fieldArea->height();
    m_showPasswordButton->move(width - m_showPasswordButton->width() - 8,
                               (height - m_showPasswordButton->height()) / 2);
    const int reserved = m_showPasswordButton->isHidden() ? 0 : m_showPasswordButton->width();
    m_whiteCoverImage->setGeometry(width - reserved - m_whiteCoverWidth, 0, m_whiteCoverWidth,
                                   height);
    m_capsLockIndicatorImage->move(width - reserved - m_capsLockIndicatorTrailing,
                                   (height - m_capsLockIndicatorImage->height()) / 2);
    // The raising order sets the stacking: cover, then indicator, then button on top, so the
    // button stays clickable where the cover reaches under it.
    m_whiteCoverImage->raise();
    m_capsLockIndicatorImage->raise();
    m_showPasswordButton->raise();
    // The text ends before the button and the indicator laid over the field's end.
    const int buttonRoom = m_showPasswordButton->isHidden() ? 0 : width - m_showPasswordButton->x();
    // In the example above the button takes 360 - 292 = 68 and the cover 45, so the text gives up
    // 113 pixels. With both hidden it gives up none.
    const int indicatorRoom = m_shouldCapsLockIndicatorBeShown ? m_whiteCoverWidth : 0;
    // Both fields get the reserve, so the hidden one is already right when the toggle brings it
    // up.
    for (uikit::LockerTextFieldBase* field :
         {static_cast<uikit::LockerTextFieldBase*>(m_secureField),
          static_cast<uikit::LockerTextFieldBase*>(m_plainField)}) {
        field->setTrailingReserve(buttonRoom + indicatorRoom);
    }
}

}  // namespace cofferix
