#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/analytics/TrackableEvent.h"

class QLabel;

namespace uikit {
class LockerButton;
class LockerLabel;
}  // namespace uikit
namespace vexo {
class Logger;
}

namespace cofferix {

class PersistentStorage;

// A file the browser was asked to open: its node id when it has one, where it lies in the
// mounted volume, and whether its content is only in the cloud.
struct OffloadedFileItem {
    std::optional<QString> id;
    QUrl url;
    bool isOffloaded = true;
};

// The sheet that asks whether to download offloaded files before they can be opened, with a
// check box to download without asking from now on. The primary button hands the files to
// `onDownloadOffloadedFiles`; either button dismisses the sheet.
class OffloadedFileOpenAlertViewController : public QDialog {
    Q_OBJECT
public:
    using Download = std::function<void(const std::vector<OffloadedFileItem>&)>;

    // The check box stores "downloadOffloadFileInstantly" in `settings` and tracks its event.
    OffloadedFileOpenAlertViewController(std::vector<OffloadedFileItem> files,
                                         Download onDownloadOffloadedFiles,
                                         std::shared_ptr<PersistentStorage> settings,
                                         std::function<void(const TrackableEvent&)> track,
                                         vexo::Logger& logger);

    void checkboxAction();
    void primaryButtonAction();
    void secondaryButtonAction();

    const std::vector<OffloadedFileItem>& files() const { return m_files; }

    QLabel* iconImageView = nullptr;
    uikit::LockerLabel* titleLabel = nullptr;
    uikit::LockerLabel* subtitleLabel = nullptr;
    uikit::LockerButton* checkbox = nullptr;
    uikit::LockerButton* primaryButton = nullptr;
    uikit::LockerButton* secondaryButton = nullptr;

private:
    std::vector<OffloadedFileItem> m_files;
    Download m_onDownloadOffloadedFiles;
    std::shared_ptr<PersistentStorage> m_settings;
    std::function<void(const TrackableEvent&)> m_track;
    vexo::Logger& m_logger;
};

}  // namespace cofferix
