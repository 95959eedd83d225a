#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/CXCoreSyncResult.h"
#include "lockers/screens/SyncErrorFilesOutlineView.h"
#include "uikit/windows/ViewControllerClosableWithESC.h"

namespace uikit {
class LockerButton;
class LockerLabel;
}  // namespace uikit

namespace cofferix {

class CloudLockerSyncRequesting;
class Locker;
class SyncErrorViewFileDelegate;

// The panel of a locker's files that failed to sync, with "try again". A window-modal sheet made
// once and reused: closing hides it, and it keeps its last locker. Main queue.
class FilesStatusPanelViewController : public uikit::ViewControllerClosableWithESC,
                                       public SyncErroFilesOutlineViewDelegate {
    Q_OBJECT
public:
    explicit FilesStatusPanelViewController(std::shared_ptr<CloudLockerSyncRequesting> syncStarter,
                                            QWidget* parent = nullptr);
    ~FilesStatusPanelViewController() override;

    uikit::LockerLabel* titleLabel() const { return m_titleLabel; }
    uikit::LockerLabel* subtitleLabel() const { return m_subtitleLabel; }
    uikit::LockerButton* primaryButton() const { return m_primaryButton; }
    uikit::LockerButton* secondaryButton() const { return m_secondaryButton; }
    SyncErrorFilesOutlineView* filesListView() const { return m_filesListView; }

    // Held weakly.
    void setFileDelegate(const std::weak_ptr<SyncErrorViewFileDelegate>& delegate) {
        m_fileDelegate = delegate;
    }
    const std::shared_ptr<Locker>& locker() const { return m_locker; }
    void setLocker(std::shared_ptr<Locker> locker);

    // The texts, the primary and secondary button styles and the failed files.
    void configure(const QString& title, const QString& subtitle, const QString& primaryTitle,
                   const QString& secondaryTitle, std::vector<CXCoreSyncFileResult> files);

    // With a locker: its sync first in line, the pending state shown, then closed.
    void primaryButtonAction();
    void secondaryButtonAction();
    // With a locker and a path inside it: revealed through the file delegate, then closed.
    void didClickFile(const CXCoreSyncFileResult& file) override;

private:
    std::shared_ptr<CloudLockerSyncRequesting> m_syncStarter;
    uikit::LockerLabel* m_titleLabel = nullptr;
    uikit::LockerLabel* m_subtitleLabel = nullptr;
    uikit::LockerButton* m_primaryButton = nullptr;
    uikit::LockerButton* m_secondaryButton = nullptr;
    SyncErrorFilesOutlineView* m_filesListView = nullptr;
    std::weak_ptr<SyncErrorViewFileDelegate> m_fileDelegate;
    std::shared_ptr<Locker> m_locker;
};

}  // namespace cofferix
