/*
 * Builds the sheet for offloaded files and turns its three controls into effects outside it. The
 * constructor lays out icon, title, subtitle, check box and buttons in one column, then connects
 * each control to its action method. The check box writes its state to the settings at each click,
 * so that choice doesn't wait for either button. The primary button passes the stored files to the
 * download callback and accepts; the secondary button rejects and leaves the callback alone. The
 * sheet itself downloads nothing.
 */
#include "lockers/screens/OffloadedFileOpenAlertViewController.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "VexoLogger/Logger.h"
#include "lockers/screens/LockerImages.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"

namespace cofferix {
namespace {

// Starts from the small check box preset and changes just what this sheet needs. Switching off
// handlesReturnKey means the check box makes no claim on Return, which would otherwise compete
// with the sheet's buttons.
uikit::LockerButtonDTO checkboxStyle() {
    uikit::LockerButtonDTO style = uikit::LockerButtonDTO::checkboxSmall();
    style.shouldUseShadows = false;
    style.cornerRadius = 3.5;
    style.horizontalInset = 3;
    style.verticalInset = 3;
    style.handlesReturnKey = false;
    return style;
}

// Exactly one file is named in the title, any other count is given as a number. A single file at
// /m/1/Docs/a.pdf is shown as "a.pdf", without its folders; three files put "3" into the second
// text.
QString title(const std::vector<OffloadedFileItem>& files) {
    if (files.size() == 1) {
        return uikit::formatLocalized(
            uikit::localizedString(QStringLiteral("offloaded_alert_title_label1")),
            {QFileInfo(files.front().url.path()).fileName()});
    }
    return uikit::formatLocalized(
        uikit::localizedString(QStringLiteral("offloaded_alert_title_label2")),
        {QString::number(files.size())});
}

}  // namespace

// The settings pointer must be set, because checkboxAction uses it without a check; the download
// and tracking callbacks may be empty. The logger is kept by reference, so it has to outlive the
// sheet.
OffloadedFileOpenAlertViewController::OffloadedFileOpenAlertViewController(
    std::vector<OffloadedFileItem> files, Download onDownloadOffloadedFiles,
    std::shared_ptr<PersistentStorage> settings, std::function<void(const TrackableEvent&)> track,
    vexo::Logger& logger)
    : m_files(std::move(files)),
      m_onDownloadOffloadedFiles(std::move(onDownloadOffloadedFiles)),
      m_settings(std::move(settings)),
      m_track(std::move(track)),
      m_logger(logger) {
    setObjectName(QStringLiteral("offloadedFileOpenAlert"));
    // Qt paints the Window colour of an embedded child widget only with auto-fill on, so the
    // colour set below shows even when the sheet isn't a window of its own.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0x23, 0x26, 0x2A));
    setPalette(background);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);

    // Has to stay ahead of the QIcon below: an icon whose image can't be found gives an empty
    // pixmap without any error.
    loadLockerScreenImages();
    iconImageView = new QLabel(this);
    iconImageView->setObjectName(QStringLiteral("iconImageView"));
    iconImageView->setPixmap(QIcon(QLatin1String(lockerimages::offloadedFileOpen)).pixmap(48, 48));
    column->addWidget(iconImageView, 0, Qt::AlignHCenter);

    titleLabel = uikit::LockerLabel::makeWrapping(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    // Reads the member and not the `files` parameter, which was moved from in the initialiser list
    // and no longer holds the files.
    titleLabel->configure(title(m_files), uikit::LockerLabelDTO::semibold13White());
    titleLabel->setAlignment(Qt::AlignHCenter);
    column->addWidget(titleLabel);

    subtitleLabel = uikit::LockerLabel::makeWrapping(this);
    subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    subtitleLabel->configure(
        uikit::localizedString(QStringLiteral("offloaded_alert_subtitle_label")),
        uikit::LockerLabelDTO::regular11White60());
    subtitleLabel->setAlignment(Qt::AlignHCenter);
    column->addWidget(subtitleLabel);

    checkbox = new uikit::LockerButton(this);
    checkbox->setObjectName(QStringLiteral("checkbox"));
    checkbox->configure(uikit::localizedString(QStringLiteral("offloaded_alert_checkbox_text")),
                        checkboxStyle());
    column->addWidget(checkbox);

    auto* buttons = new QHBoxLayout;
    secondaryButton = new uikit::LockerButton(this);
    secondaryButton->setObjectName(QStringLiteral("secondaryButton"));
    secondaryButton->configure(
        uikit::localizedString(QStringLiteral("offloaded_alert_secondary_button")),
        uikit::LockerButtonDTO::secondary());
    primaryButton = new uikit::LockerButton(this);
    primaryButton->setObjectName(QStringLiteral("primaryButton"));
    primaryButton->configure(
        uikit::localizedString(QStringLiteral("offloaded_alert_primary_button")),
        uikit::LockerButtonDTO::primary());
    buttons->addStretch(1);
    buttons->addWidget(secondaryButton);
    buttons->addWidget(primaryButton);
    column->addLayout(buttons);

    connect(checkbox, &QPushButton::clicked, this,
            &OffloadedFileOpenAlertViewController::checkboxAction);
    connect(primaryButton, &QPushButton::clicked, this,
            &OffloadedFileOpenAlertViewController::primaryButtonAction);
    connect(secondaryButton, &QPushButton::clicked, this,
            &OffloadedFileOpenAlertViewController::secondaryButtonAction);
    m_logger.info("Offloaded file open alert view appeared",
                  vexo::LogCall{.function = "viewDidLoad()"});
}

// Qt switches a checkable button before it emits clicked, so isChecked() here is already the new
// state. The setting is stored as an explicit true or false, and the tracked label, "on" or "off",
// follows the same value.
void OffloadedFileOpenAlertViewController::checkboxAction() {
    const bool on = checkbox->isChecked();
    // Kept even when the user then cancels.
    m_settings->set(defaultsKeys::downloadOffloadFileInstantly, std::optional<bool>(on));
    if (m_track) {
        m_track({EventCategory::manageSettings, EventAction::downloadOnDoubleClick,
                 on ? QStringLiteral("on") : QStringLiteral("off"), 0});
    }
}

// The callback gets the files while the sheet is still open. accept() comes last because
// dismissing the sheet allows whoever presented it to delete it, and m_files with it.
void OffloadedFileOpenAlertViewController::primaryButtonAction() {
    m_logger.info("Sync button pressed", vexo::LogCall{.function = "primaryButtonAction(_:)"});
    if (m_onDownloadOffloadedFiles) {
        m_onDownloadOffloadedFiles(m_files);
    }
    accept();
}

void OffloadedFileOpenAlertViewController::secondaryButtonAction() {
    m_logger.info("Cancel button pressed", vexo::LogCall{.function = "secondaryButtonAction(_:)"});
    reject();
}

}  // namespace cofferix
