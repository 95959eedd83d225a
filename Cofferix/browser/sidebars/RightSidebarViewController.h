#pragma once

#include <QImage>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "browser/files/FileUtilities.h"
#include "browser/models/FileViewModel.h"
#include "browser/models/RightSidebarItemType.h"
#include "cloudsync/state/SyncState.h"
#include "common/analytics/EventLabels.h"
#include "common/analytics/TrackableEvent.h"

class QLabel;

namespace desktop {
class FileManager;
}
namespace uikit {
class DynamicWidthTextfield;
class LocationButton;
class LockerButton;
class LockerLabel;
}  // namespace uikit
namespace vexo {
class Logger;
}

namespace cofferix {

class DialogPresenter;
class Locker;
class UserLockersHandler;

// The details pane on the right of the main window: the preview, title and size of what the
// centre scene points at, its date and media details, a local locker's location and a cloud
// locker's access count. Every outlet is a child with the outlet's name as object name. Main
// thread, but reloadUI() may be called from any thread.
class RightSidebarViewController : public QWidget {
    Q_OBJECT
public:
    using SizeCounter =
        std::function<void(const QList<QUrl>&, SkipTest,
                           std::function<void(std::optional<std::int64_t>, std::exception_ptr)>)>;

    struct Collaborators {
        // The shared locker list: its presented locker and its sync-state changes. May be null.
        std::shared_ptr<UserLockersHandler> lockers;
        std::shared_ptr<DialogPresenter> dialogs;
        std::shared_ptr<desktop::FileManager> fileManager;
        std::function<void(const TrackableEvent&)> track;
        std::function<void(const QString& control, const QString& screen)> leaveClickBreadcrumb;
        // The key main window's centre scene shareCurrentLocker(); nothing while unset.
        std::function<void()> shareCurrentLocker;
        // Counts sizes on disk; empty: calculateSizeInBytes.
        SizeCounter calculateSize;
        // None: the application's logger.
        vexo::Logger* logger = nullptr;
    };

    explicit RightSidebarViewController(Collaborators collaborators, QWidget* parent = nullptr);
    ~RightSidebarViewController() override;

    static constexpr int kPreviewSide = 160;

    // Posts the update to the main queue; nothing once the controller is gone.
    void reloadUI(std::vector<FileViewModelPtr> files, RightSidebarItemType type,
                  std::shared_ptr<Locker> locker, std::optional<int> shareUsersCount);

    // The actions.
    void syncStatusButtonAction();
    void syncStateButtonAction();
    void locationButtonAction();
    void quickLookButtonAction();
    void exportDecryptedButtonAction();
    void showInFinderAction();
    void didClickAccessCounterLabel();

    // The menu of the last locationButtonAction(), while it is open.
    QMenu* locationMenu() const { return m_locationMenu; }

    std::function<void(const QList<QUrl>&, ExportDecryptedSource)> onDecrypt;
    std::function<void(const SyncState&, const std::shared_ptr<Locker>&)> onSyncStateClick;
    // Shows or hides the preview panel for the URLs; none: the button only logs.
    std::function<void(const QList<QUrl>&)> toggleQuickLookPanel;

    // The state of the last update.
    const QString sidebarString = QStringLiteral("Sidebar");
    const std::optional<std::vector<FileViewModelPtr>>& files() const { return m_files; }
    const std::optional<RightSidebarItemType>& type() const { return m_type; }
    const std::shared_ptr<Locker>& locker() const { return m_locker; }
    const std::optional<QUrl>& currentLockerUrl() const { return m_currentLockerUrl; }
    const std::optional<SyncState>& lockerSyncState() const { return m_lockerSyncState; }
    bool sizeLabelNeedToHidde() const { return m_sizeLabelNeedToHidde; }
    uint lastSelectedHashValue() const { return m_lastSelectedHashValue; }
    // The preview shown, null for none.
    const QImage& shownImage() const { return m_shownImage; }

signals:
    // The movie header of the shown file was read, whatever it gave.
    void movieHeaderRead();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();
    void applyUpdate(std::vector<FileViewModelPtr> files, RightSidebarItemType type,
                     std::shared_ptr<Locker> locker, std::optional<int> shareUsersCount);
    void lockerSyncStateChanged(Locker* locker);
    void startSizeLine(const std::vector<FileViewModelPtr>& files, RightSidebarItemType type);
    void showSize(std::int64_t bytes, const std::vector<FileViewModelPtr>& files,
                  RightSidebarItemType type);
    void setTitleAndImage(const std::vector<FileViewModelPtr>& files, RightSidebarItemType type,
                          const std::shared_ptr<Locker>& locker);
    void setButtons(const std::vector<FileViewModelPtr>& files, RightSidebarItemType type);
    void setDateRow(const std::vector<FileViewModelPtr>& files);
    void setMediaRows(const std::vector<FileViewModelPtr>& files, RightSidebarItemType type);
    // The first media row, or the second with `subtitle`.
    void showMediaRow(bool subtitle, const char* key, const QString& text);
    void applyMovieHeader(const FileViewModelPtr& file);
    void setLocation(const Locker& locker);
    void setAccess(const Locker& locker, std::optional<int> shareUsersCount);
    void logInfo(const char* line) const;

    Collaborators m_collaborators;

    // Outlets.
    QWidget* m_mainContainer;
    QLabel* m_imageView;
    uikit::DynamicWidthTextfield* m_titleLabel;
    uikit::LockerLabel* m_sizeLabel;
    QWidget* m_buttonView;
    uikit::LockerButton* m_quickLookButton;
    uikit::LockerButton* m_exportDecryptedButton;
    QWidget* m_separatorView;
    QWidget* m_detailsInfoStackView;
    uikit::LockerLabel* m_detailsLabel;
    uikit::LockerLabel* m_dateModifiedLabel;
    uikit::LockerLabel* m_dateModifiedValueLabel;
    uikit::LockerLabel* m_mediaInfoTitleLabel;
    uikit::LockerLabel* m_mediaInfoTitleValueLabel;
    uikit::LockerLabel* m_mediaInfoSubtitleLabel;
    uikit::LockerLabel* m_mediaInfoSubtitleValueLabel;
    QWidget* m_locationStackView;
    uikit::LockerLabel* m_locationLabel;
    uikit::LocationButton* m_locationButton;
    QWidget* m_accessStackView;
    uikit::LockerLabel* m_accessLabel;
    uikit::LockerLabel* m_accessCounterLabel;
    QPointer<QMenu> m_locationMenu;

    std::optional<std::vector<FileViewModelPtr>> m_files;
    std::optional<RightSidebarItemType> m_type;
    std::shared_ptr<Locker> m_locker;
    std::optional<QUrl> m_currentLockerUrl;
    std::optional<SyncState> m_lockerSyncState;
    bool m_sizeLabelNeedToHidde = true;
    uint m_lastSelectedHashValue = 0;
    // What title and image were drawn for: the sorted URLs and the type.
    std::optional<std::pair<QList<QUrl>, RightSidebarItemType>> m_shownSelection;
    QImage m_shownImage;
    // Counts the updates, so a late size or movie header for an earlier one is dropped.
    std::uint64_t m_updates = 0;
};

}  // namespace cofferix
