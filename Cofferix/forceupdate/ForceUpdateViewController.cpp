/*
 * Builds the forced-update screen and keeps it in step with its view model. The constructor
 * creates the widgets and setUp lays them out, registers the screen with the view model and
 * connects the clicks. From then on control runs in a loop: a show or an outside updateState
 * reaches the view model, which calls showContent back here, and a click goes through
 * primaryAction or secondaryAction to the view model. The screen keeps no state of its own, so the
 * view model's state and the content derived from it decide what is visible.
 */
#include "forceupdate/ForceUpdateViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPalette>
#include <QPixmap>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/progress/SpinnerIndicator.h"
#include "uikit/style/LockerButtonDTO.h"
#include "uikit/style/LockerLabelDTO.h"

namespace cofferix {

namespace {

// Holds what the two buttons have in common. Each style function takes its own copy and adds only
// its background and its handling of Return, so a change here alters both buttons.
uikit::LockerButtonDTO::Spec buttonSpec() {
    uikit::LockerButtonDTO::Spec spec;
    spec.buttonType = uikit::LockerButtonDTO::ButtonType::MomentaryPushIn;
    spec.fontSize = 12;
    spec.fontColor = Qt::white;
    spec.weight = uikit::FontWeight::Regular;
    spec.shouldUseShadows = true;
    spec.kernValue = 0;
    spec.maskedCorners = uikit::AllCorners;
    spec.cornerRadius = 6;
    spec.borderWidth = 0;
    spec.borderColor = Qt::black;
    spec.horizontalInset = 18;
    spec.verticalInset = 2;
    spec.maximumLineHeight = 0;
    spec.alignment = uikit::LockerButtonDTO::Alignment::Center;
    spec.lineBreakMode = uikit::LockerButtonDTO::LineBreakMode::WordWrapping;
    return spec;
}

}  // namespace

uikit::LockerButtonDTO forceUpdatePrimaryButtonStyle() {
    uikit::LockerButtonDTO::Spec spec = buttonSpec();
    spec.gradientColors = {QColor(127, 122, 238), QColor(104, 100, 197)};
    // Only the primary style claims Return; the secondary one sets it to false, so the two never
    // compete for the key and Return does not lead to quitting.
    spec.handlesReturnKey = true;
    return uikit::LockerButtonDTO(spec);
}

uikit::LockerButtonDTO forceUpdateSecondaryButtonStyle() {
    uikit::LockerButtonDTO::Spec spec = buttonSpec();
    spec.backgroundColor = QColor(74, 79, 87);
    spec.handlesReturnKey = false;
    return uikit::LockerButtonDTO(spec);
}

// Delegates with empty collaborators, which the view model's constructor replaces with its
// defaults.
ForceUpdateViewController::ForceUpdateViewController(QWidget* parent)
    : ForceUpdateViewController(ForceUpdateViewModel::Collaborators{}, parent) {}

// Members are initialised in the order the header declares them. The two buttons take
// m_buttonsStackView as their parent, so that member has to stay declared before them.
ForceUpdateViewController::ForceUpdateViewController(
    ForceUpdateViewModel::Collaborators collaborators, QWidget* parent)
    : QWidget(parent),
      m_viewModel(std::move(collaborators)),
      m_mainStackView(new QVBoxLayout),
      m_buttonsStackView(new QWidget(this)),
      m_imageView(new QLabel(this)),
      m_titleLabel(new uikit::LockerLabel(this)),
      m_descriptionLabel(uikit::LockerLabel::makeWrapping(this)),
      m_activityIndicator(new uikit::SpinnerIndicator(this)),
      m_primaryButton(new uikit::LockerButton(m_buttonsStackView)),
      m_secondaryButton(new uikit::LockerButton(m_buttonsStackView)) {
    setUp();
}

// Runs while m_viewModel is still alive, since members are destroyed after this body. The
// comparison leaves the pointer alone if another view has been set in the meantime.
ForceUpdateViewController::~ForceUpdateViewController() {
    if (m_viewModel.view() == this) {
        m_viewModel.setView(nullptr);
    }
}

void ForceUpdateViewController::setUp() {
    setObjectName(QStringLiteral("forceUpdateScreen"));
    // A child widget paints the Window colour of its palette only with this switched on; without
    // it the parent's background would show through when the screen is embedded in a window.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(51, 56, 61));
    setPalette(palette);
    // Registers before the first show, so that the updateState call in showEvent already finds a
    // view and fills the widgets.
    m_viewModel.setView(this);

    m_buttonsStackView->setObjectName(QStringLiteral("buttonsStackView"));
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    m_activityIndicator->setObjectName(QStringLiteral("activityIndicator"));
    m_primaryButton->setObjectName(QStringLiteral("primaryButton"));
    m_secondaryButton->setObjectName(QStringLiteral("secondaryButton"));

    m_imageView->setFixedSize(kImageSize);
    m_imageView->setAlignment(Qt::AlignCenter);
    m_titleLabel->setAlignment(Qt::AlignHCenter);
    m_descriptionLabel->setAlignment(Qt::AlignHCenter);
    m_primaryButton->setFixedSize(kButtonSize);
    m_secondaryButton->setFixedSize(kButtonSize);

    // The stretches at both ends keep the pair centred. The buttons have fixed sizes, so the pair
    // takes 138 + 16 + 138 = 292 pixels whatever the width of the screen.
    auto* buttons = new QHBoxLayout(m_buttonsStackView);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(16);
    buttons->addStretch();
    buttons->addWidget(m_primaryButton);
    buttons->addWidget(m_secondaryButton);
    buttons->addStretch();

    // Rows are added from top to bottom. A hidden widget takes no space in a box layout, so the
    // spinner moves up into the place of the buttons when showContent hides their container.
    m_mainStackView->setSpacing(24);
    m_mainStackView->addWidget(m_imageView, 0, Qt::AlignHCenter);
    m_mainStackView->addWidget(m_titleLabel, 0, Qt::AlignHCenter);
    m_mainStackView->addWidget(m_descriptionLabel);
    m_mainStackView->addWidget(m_buttonsStackView);
    m_mainStackView->addWidget(m_activityIndicator, 0, Qt::AlignHCenter);

    // Centred, at least kOuterMargin from every edge.
    auto* root = new QVBoxLayout(this);
    // On a 900 by 700 screen these margins leave 580 by 380 for the content; the stretches above
    // and below then share the spare height equally.
    root->setContentsMargins(kOuterMargin, kOuterMargin, kOuterMargin, kOuterMargin);
    root->addStretch();
    root->addLayout(m_mainStackView);
    root->addStretch();

    // Started once and left running; showContent changes only the spinner's visibility.
    m_activityIndicator->startAnimation();
    connect(m_primaryButton, &QPushButton::clicked, this, [this] { primaryAction(); });
    connect(m_secondaryButton, &QPushButton::clicked, this, [this] { secondaryAction(); });
}

// Rewrites every part of the screen, so nothing from the previous state stays behind whatever the
// order of states.
void ForceUpdateViewController::showContent(const ForceUpdateStateContent& content) {
    m_titleLabel->configure(content.title, uikit::LockerLabelDTO::bold24White());
    m_descriptionLabel->configure(content.description, uikit::LockerLabelDTO::regular14White60());
    m_imageView->setPixmap(QPixmap::fromImage(content.image));
    // The primary title decides for both buttons: without it their shared container is hidden.
    m_buttonsStackView->setVisible(content.primaryButtonTitle.has_value());
    m_primaryButton->configure(content.primaryButtonTitle.value_or(QString()),
                               forceUpdatePrimaryButtonStyle());
    // A secondary title counts only together with a primary one. In the downloading state, which
    // has no primary title, both buttons end up with empty texts.
    m_secondaryButton->configure(
        content.primaryButtonTitle ? content.secondaryButtonTitle.value_or(QString()) : QString(),
        forceUpdateSecondaryButtonStyle());
    m_activityIndicator->setVisible(content.showsActivity);
}

void ForceUpdateViewController::primaryAction() {
    m_viewModel.primaryAction();
}

void ForceUpdateViewController::secondaryAction() {
    m_viewModel.secondaryAction();
}

// Puts the screen back to its first state and reports that state's event each time the program
// shows it. The base class handles the event first.
void ForceUpdateViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. Resetting on those would throw a running download or a pending restart back to the
    // update state.
    if (event->spontaneous()) {
        return;
    }
    // Applies only when the screen sits in a QMainWindow; in another window, or as a window
    // itself, the cast gives null. The search is recursive, so nested tool bars are hidden too,
    // and nothing here shows them again.
    if (auto* window = qobject_cast<QMainWindow*>(this->window())) {
        for (QToolBar* toolBar : window->findChildren<QToolBar*>()) {
            toolBar->hide();
        }
    }
    m_viewModel.updateState(ForceUpdateState::update);
}

}  // namespace cofferix
