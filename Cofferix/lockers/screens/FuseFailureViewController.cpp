/*
 * Builds the failure screen once, in the constructor: title, picture, three numbered steps and two
 * buttons in one column over a gradient. Clicks go to two methods that first leave a breadcrumb
 * and then call a replaceable function, so the screen itself neither mounts nor closes anything.
 * The retry and breadcrumb functions start empty and are filled in from outside; opening the help
 * page has a default.
 */
#include "lockers/screens/FuseFailureViewController.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "VexoLogger/Logger.h"
#include "foundation/DeploymentConfig.h"
#include "lockers/screens/LockerImages.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/decor/GradientBackgroundView.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

namespace {

// Takes finished text rather than a key, so callers localize first and the step numbers go in
// untranslated.
uikit::LockerLabel* label(QWidget* parent, const char* name, const QString& text,
                          const uikit::LockerLabelDTO& style) {
    auto* made = uikit::LockerLabel::makeWrapping(parent);
    made->setObjectName(QLatin1String(name));
    made->configure(text, style);
    return made;
}

// Unlike label(), this takes a localization key and looks the text up itself.
uikit::LockerButton* button(QWidget* parent, const char* name, const char* key) {
    auto* made = new uikit::LockerButton(parent);
    made->setObjectName(QLatin1String(name));
    made->configure(uikit::localizedString(QLatin1String(key)), uikit::LockerButtonDTO::primary());
    return made;
}

}  // namespace

FuseFailureViewController::FuseFailureViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fuseFailureView"));
    auto* background = new uikit::GradientBackgroundView(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);
    // The column is laid out on the background, so the widgets in it are created as its children
    // and appear over the gradient.
    auto* column = new QVBoxLayout(background);
    column->setContentsMargins(48, 40, 48, 40);
    column->setSpacing(20);

    titleLabel = label(background, "titleLabel",
                       uikit::localizedString(QStringLiteral("fuse_failure_view_title")),
                       uikit::LockerLabelDTO::bold24White());
    column->addWidget(titleLabel);

    imageView = new QLabel(background);
    imageView->setObjectName(QStringLiteral("imageView"));
    loadLockerScreenImages();
    // QIcon takes the size as an upper bound and may return a smaller pixmap; the centring below
    // keeps such a picture in the middle.
    imageView->setPixmap(QIcon(QLatin1String(lockerimages::allowFuse)).pixmap(240, 160));
    column->addWidget(imageView, 0, Qt::AlignHCenter);

    auto* steps = new QGridLayout;
    steps->setHorizontalSpacing(8);
    steps->setVerticalSpacing(12);
    const auto style = uikit::LockerLabelDTO::regular14White60();
    firstNumberedListLabel =
        label(background, "firstNumberedListLabel", QLatin1String(firstParagraphLabel), style);
    firstLabel =
        label(background, "firstLabel",
              uikit::localizedString(QStringLiteral("fuse_failure_view_first_label")), style);
    secondNumberedListLabel =
        label(background, "secondNumberedListLabel", QLatin1String(secondParagraphLabel), style);
    secondLabel =
        label(background, "secondLabel",
              uikit::localizedString(QStringLiteral("fuse_failure_view_second_label")), style);
    thirdNumberedListLabel =
        label(background, "thirdNumberedListLabel", QLatin1String(thirdParagraphLabel), style);
    thirdLabel =
        label(background, "thirdLabel",
              uikit::localizedString(QStringLiteral("fuse_failure_view_third_label")), style);
    // Numbers align to the top so that they stay beside the first line when a step's text wraps.
    steps->addWidget(firstNumberedListLabel, 0, 0, Qt::AlignTop);
    steps->addWidget(firstLabel, 0, 1);
    steps->addWidget(secondNumberedListLabel, 1, 0, Qt::AlignTop);
    steps->addWidget(secondLabel, 1, 1);
    steps->addWidget(thirdNumberedListLabel, 2, 0, Qt::AlignTop);
    steps->addWidget(thirdLabel, 2, 1);
    // Spare width goes to the text column; the number column stays as narrow as its labels need.
    steps->setColumnStretch(1, 1);
    column->addLayout(steps);
    // Takes up the spare height, which keeps the buttons at the bottom.
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    openSettingsButton = button(background, "openSettingsButton", "open_preferences_button_title");
    retryMountingButton = button(background, "retryMountingButton", "confirm_now_button_title");
    buttons->addStretch(1);
    buttons->addWidget(openSettingsButton);
    buttons->addWidget(retryMountingButton);
    column->addLayout(buttons);

    connect(openSettingsButton, &QPushButton::clicked, this,
            &FuseFailureViewController::openSettingsButtonClicked);
    connect(retryMountingButton, &QPushButton::clicked, this,
            &FuseFailureViewController::retryMountingButtonClick);
    // Set before the constructor returns, so a function assigned afterwards replaces the desktop
    // call.
    openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    vexo::appLogger().info("Fuse failure screen appeared");
}

void FuseFailureViewController::openSettingsButtonClicked() {
    // The breadcrumb carries the title as displayed on the button, not its localization key.
    if (leaveClickBreadcrumb) {
        leaveClickBreadcrumb(openSettingsButton->text(), QLatin1String(fuse));
    }
    if (openURL) {
        openURL(QUrl(DeploymentConfig::current().lockersFuseHelpURL));
    }
}

// The breadcrumb comes before the retry, whose handler in FuseFailureWindow ends by closing the
// window. With no handler set, a click leaves only the breadcrumb.
void FuseFailureViewController::retryMountingButtonClick() {
    if (leaveClickBreadcrumb) {
        leaveClickBreadcrumb(retryMountingButton->text(), QLatin1String(fuse));
    }
    if (onRetryMountingLocker) {
        onRetryMountingLocker();
    }
}

}  // namespace cofferix
