/*
 * Builds the signed-out screen and passes messages between its two buttons and the view model. A
 * click ends in login() on the view model, and the answers come back through the
 * LoginViewModelDelegate overrides, which toggle the overlay, open the page or raise an alert. For
 * those answers to arrive, the screen has to be in the view model's delegate list, which it joins
 * on construction and on show and leaves on hide and on destruction. The child widgets are
 * parented to the screen, so Qt deletes them with it.
 */
#include "signin/SigningViewController.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "shell/DialogPresenter.h"
#include "signin/LoginViewModel.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/progress/ProgressView.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/LockerButtonDTO.h"
#include "uikit/style/LockerLabelDTO.h"

namespace cofferix {

namespace {

// Holds what both buttons share. It returns by value, so each style below changes a copy of its
// own.
uikit::LockerButtonDTO::Spec buttonSpec() {
    uikit::LockerButtonDTO::Spec spec;
    spec.buttonType = uikit::LockerButtonDTO::ButtonType::MomentaryPushIn;
    spec.fontSize = 12;
    spec.fontColor = Qt::white;
    spec.shouldUseShadows = true;
    spec.cornerRadius = 6;
    spec.horizontalInset = 18;
    spec.verticalInset = 2;
    spec.alignment = uikit::LockerButtonDTO::Alignment::Center;
    spec.lineBreakMode = uikit::LockerButtonDTO::LineBreakMode::WordWrapping;
    return spec;
}

uikit::LockerButtonDTO logInStyle() {
    uikit::LockerButtonDTO::Spec spec = buttonSpec();
    spec.gradientColors = {QColor(127, 122, 238), QColor(104, 100, 197)};
    // Set for this button alone, so the two never compete for the Return key.
    spec.handlesReturnKey = true;
    return uikit::LockerButtonDTO(spec);
}

uikit::LockerButtonDTO createAccountStyle() {
    uikit::LockerButtonDTO::Spec spec = buttonSpec();
    spec.backgroundColor = QColor(74, 79, 87);
    return uikit::LockerButtonDTO(spec);
}

}  // namespace

SigningViewController::SigningViewController(LoginViewModel& viewModel, Collaborators collaborators,
                                             QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel), m_collaborators(std::move(collaborators)) {
    setObjectName(QStringLiteral("signedOutScreen"));
    m_titleLabel = new uikit::LockerLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->configure(uikit::localizedString(QStringLiteral("signing_screen_title")),
                            uikit::LockerLabelDTO::bold24White());
    m_subtitleLabel = uikit::LockerLabel::makeWrapping(this);
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    m_subtitleLabel->configure(uikit::localizedString(QStringLiteral("signing_screen_subtitle")),
                               uikit::LockerLabelDTO::regular14White60());
    m_subtitleLabel->setAlignment(Qt::AlignCenter);
    m_loginButton = new uikit::LockerButton(this);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->configure(
        uikit::localizedString(QStringLiteral("signing_screen_log_in_button_title")), logInStyle());
    m_registerButton = new uikit::LockerButton(this);
    m_registerButton->setObjectName(QStringLiteral("registerButton"));
    m_registerButton->configure(
        uikit::localizedString(QStringLiteral("signing_screen_create_acc_button_title")),
        createAccountStyle());
    // With the screen as context object, the connection ends when the screen is destroyed.
    connect(m_loginButton, &QPushButton::clicked, this, [this] { loginButtonAction(); });
    connect(m_registerButton, &QPushButton::clicked, this, [this] { registerButtonAction(); });

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("buttonRow"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addStretch();
    row->addWidget(m_loginButton);
    row->addWidget(m_registerButton);
    row->addStretch();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(12);
    column->addStretch();
    column->addWidget(m_titleLabel, 0, Qt::AlignHCenter);
    // Added without an alignment, the subtitle gets the full column width, so its text is centred
    // by the label itself. At the minimum width of 480 that leaves 480 - 2 * 40 = 400 pixels.
    column->addWidget(m_subtitleLabel);
    // Comes on top of the column's own spacing: 12 + 16 = 28 pixels between subtitle and buttons.
    column->addSpacing(16);
    column->addWidget(buttons);
    column->addStretch();
    setMinimumSize(480, 320);

    // The view has loaded: the screen listens, is counted, and has its overlay over it.
    m_viewModel.delegates().add(this);
    // Counted once per constructed screen, not each time it is shown; an empty function skips it.
    if (m_collaborators.trackEvent) {
        m_collaborators.trackEvent(
            {EventCategory::userOnboarding, EventAction::loginScreen, QString(), 0});
    }
    // setLoadingHidden uses this pointer unchecked, so it must be set before the view model can
    // report progress.
    m_progressView = new uikit::ProgressView(std::nullopt, false, this);
    m_progressView->setObjectName(QStringLiteral("progressView"));
    // Hidden for good before the screen is first shown, or showing it would show the overlay.
    m_progressView->finishAnimation();
}

SigningViewController::~SigningViewController() {
    // Needed even though hideEvent removes too: a screen never shown gets no hide event, and once
    // ~QWidget runs, this class's hideEvent is no longer called.
    m_viewModel.delegates().remove(this);
}

void SigningViewController::showEvent(QShowEvent* event) {
    // Restores the registration that hideEvent dropped. On the first show the constructor's
    // registration is still in place.
    m_viewModel.delegates().add(this);
    QWidget::showEvent(event);
}

void SigningViewController::hideEvent(QHideEvent* event) {
    m_viewModel.delegates().remove(this);
    QWidget::hideEvent(event);
}

void SigningViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Runs straight down, since both points share the left edge. It is rebuilt from rect() on each
    // paint and so follows a resize; halfway down the colour is about (40, 44, 48).
    QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
    gradient.setColorAt(0, QColor(30, 32, 36));
    gradient.setColorAt(1, QColor(51, 56, 61));
    painter.fillRect(rect(), gradient);
}

void SigningViewController::loginButtonAction() {
    // The flag picks the flow: false to log in, true to create an account.
    m_viewModel.login(false);
}

void SigningViewController::registerButtonAction() {
    m_viewModel.login(true);
}

void SigningViewController::setLoadingHidden(bool hidden) {
    m_progressView->setVisible(!hidden);
    if (!hidden) {
        // Puts the overlay above its sibling widgets, whatever the stacking order was before.
        m_progressView->raise();
    }
}

void SigningViewController::showCloseAlert(const QString& title,
                                           const std::optional<QString>& informative) {
    // Without a presenter the failure is not displayed. The button handler is empty because
    // closing the alert needs no follow-up.
    if (m_collaborators.dialogs) {
        m_collaborators.dialogs->showAlert(
            {title, informative, uikit::localizedString(QStringLiteral("close")), std::nullopt},
            [](DialogPresenter::AlertButton) {}, this);
    }
}

void SigningViewController::didFailSignIn(const std::exception_ptr& error) {
    showCloseAlert(signInErrorDescription(error), std::nullopt);
}

void SigningViewController::didFailOpeningURL(const OpenedURLFailure& failure) {
    // A failed authorization shows the fixed localized text and ignores the failure's own
    // description; other failures show that description as the title.
    showCloseAlert(failure.authorizationFailed
                       ? uikit::localizedString(QStringLiteral("authorization_failed"))
                       : failure.description,
                   std::nullopt);
}

void SigningViewController::openSignInPage(const QUrl& url) {
    if (m_collaborators.openURL) {
        m_collaborators.openURL(url);
    } else {
        QDesktopServices::openUrl(url);
    }
}

void SigningViewController::didFailOpeningAuthenticationPage(const CommonError& error) {
    // Only the title depends on the kind of error; the error's own description goes below it in
    // both cases.
    showCloseAlert(
        error == CommonError::offline() ? QStringLiteral("No internet") : QStringLiteral("Error"),
        error.errorDescription());
}

}  // namespace cofferix
