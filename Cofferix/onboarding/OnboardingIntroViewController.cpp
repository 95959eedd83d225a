/*
 * Builds the intro sheet as a fixed-width dark dialog and turns its two buttons into the owner's
 * closures. The owner sets onStart and onSkip after construction and before the sheet is used; an
 * empty closure is passed over. Both buttons end in accept(), so the dialog's result code does not
 * tell start from skip, and only the closures carry that difference.
 */
#include "onboarding/OnboardingIntroViewController.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "onboarding/OnboardingTooltipSteps.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/LockerButtonDTO.h"
#include "uikit/style/LockerLabelDTO.h"

namespace cofferix {

namespace {

constexpr int kWidth = 440;

}  // namespace

OnboardingIntroViewController::OnboardingIntroViewController(
    std::function<void(const TrackableEvent&)> track, QWidget* parent)
    : QDialog(parent),
      m_titleLabel(uikit::LockerLabel::makeWrapping(this)),
      m_subtitleLabel(uikit::LockerLabel::makeWrapping(this)),
      m_startButton(new uikit::LockerButton(this)),
      m_skipButton(new uikit::LockerButton(this)),
      m_track(std::move(track)) {
    setObjectName(QStringLiteral("OnboardingIntroViewController"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    m_startButton->setObjectName(QStringLiteral("startButton"));
    m_skipButton->setObjectName(QStringLiteral("skipButton"));
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    // The background is filled from the palette's Window role, so the colour is changed there on a
    // copy and set back.
    QPalette colors = palette();
    colors.setColor(QPalette::Window, QColor(35, 38, 42));
    setPalette(colors);

    m_titleLabel->configure(uikit::localizedString(QStringLiteral("onboarding_intro_title")),
                            uikit::LockerLabelDTO::bold20White());
    m_subtitleLabel->configure(uikit::localizedString(QStringLiteral("onboarding_intro_subtitle")),
                               uikit::LockerLabelDTO::regular12White60());
    m_titleLabel->setAlignment(Qt::AlignHCenter);
    m_subtitleLabel->setAlignment(Qt::AlignHCenter);
    m_startButton->configure(
        uikit::localizedString(QStringLiteral("onboarding_intro_start_button_title")),
        uikit::LockerButtonDTO::primaryLarge());
    m_skipButton->configure(
        uikit::localizedString(QStringLiteral("onboarding_intro_skip_button_title")),
        uikit::LockerButtonDTO::textLink());
    connect(m_startButton, &QPushButton::clicked, this,
            &OnboardingIntroViewController::startButtonClicked);
    connect(m_skipButton, &QPushButton::clicked, this,
            &OnboardingIntroViewController::skipButtonClicked);

    auto* column = new QVBoxLayout(this);
    // The side margins leave the labels 440 - 2 * 32 = 376 pixels to wrap their text in.
    column->setContentsMargins(32, 36, 32, 24);
    column->setSpacing(10);
    column->addWidget(m_titleLabel);
    column->addWidget(m_subtitleLabel);
    // Comes on top of the regular spacing, so the start button sits 18 + 10 = 28 pixels below the
    // subtitle.
    column->addSpacing(18);
    column->addWidget(m_startButton, 0, Qt::AlignHCenter);
    column->addWidget(m_skipButton, 0, Qt::AlignHCenter);
}

void OnboardingIntroViewController::startButtonClicked() {
    // The closure runs while the sheet is still up; accept() comes last because the sheet may be
    // deleted once it is dismissed.
    if (onStart) {
        onStart();
    }
    accept();
}

void OnboardingIntroViewController::skipButtonClicked() {
    // The skip event for the intro is sent here. The skip closure that OnboardingIntroFlow passes
    // in sends none, so tracking there as well would count the skip twice.
    if (m_track) {
        m_track(OnboardingTooltipSteps::skipEvent(OnboardingSkipOption::introScreen));
    }
    if (onSkip) {
        onSkip();
    }
    accept();
}

// The sheet ends only through its two buttons, each with its own outcome.
void OnboardingIntroViewController::keyPressEvent(QKeyEvent* event) {
    // QDialog's own handler would call reject() on Escape, which dismisses the sheet without
    // running either closure. Other keys keep their usual dialog behaviour.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace cofferix
