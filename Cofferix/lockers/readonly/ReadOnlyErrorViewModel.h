#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/analytics/TrackableEvent.h"
#include "core/CXCoreSyncResult.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class FilesDecryptionActionHandling;
class Locker;
class LockerFilesOperationsCounter;
class LockerSyncRequesting;
class SyncErrorViewFileDelegate;

// The choices of the read-only error panel over one locker's files that could not sync.
class ReadOnlyErrorViewModelProtocol {
public:
    virtual ~ReadOnlyErrorViewModelProtocol() = default;
    virtual const std::shared_ptr<Locker>& locker() const = 0;
    virtual const std::vector<CXCoreSyncFileResult>& files() const = 0;
    // "read_only_error_view_subtitle" with the number of files.
    virtual QString subtitle() const = 0;
    // Decide later: the event only.
    virtual void cancel() = 0;
    // The files go back to the cloud state at the locker's next sync.
    virtual void syncWithoutSaving() = 0;
    // Exports copies of the files, then, when every copy was written, asks for the sync that
    // reverts them. `onDone(true)` once that sync is requested (the panel closes); `onDone(false)`
    // when the export was cancelled or incomplete and nothing was requested (it stays open). Not
    // called when the view model is gone by then.
    virtual void exportAndSync(std::function<void(bool synced)> onDone) = 0;
    // Shows the file's folder in the browser; false when the file is not inside the locker.
    virtual bool revealFile(const CXCoreSyncFileResult& file) = 0;
};

class ReadOnlyErrorViewModel final : public ReadOnlyErrorViewModelProtocol,
                                     public std::enable_shared_from_this<ReadOnlyErrorViewModel> {
public:
    struct Collaborators {
        std::shared_ptr<LockerSyncRequesting> syncStarter;
        // The locker list's one counter of running file operations.
        std::shared_ptr<LockerFilesOperationsCounter> fileOperationsCounter;
        std::shared_ptr<FilesDecryptionActionHandling> decrptionHandler;
        std::weak_ptr<SyncErrorViewFileDelegate> fileDelegate;
        std::function<void(const TrackableEvent&)> track;
        vexo::Logger* logger = nullptr;
    };

    ReadOnlyErrorViewModel(std::shared_ptr<Locker> locker, std::vector<CXCoreSyncFileResult> files,
                           Collaborators collaborators);

    const std::shared_ptr<Locker>& locker() const override { return m_locker; }
    const std::vector<CXCoreSyncFileResult>& files() const override { return m_files; }
    QString subtitle() const override;
    void cancel() override;
    void syncWithoutSaving() override;
    void exportAndSync(std::function<void(bool synced)> onDone) override;
    bool revealFile(const CXCoreSyncFileResult& file) override;

    // The file's place in the mounted locker; none when the locker has no mount point or the
    // path is empty, absolute or climbs out with "..".
    static std::optional<QUrl> fileURL(const QUrl& mountedURL, const QString& path);

private:
    void requestRevertingSync();
    void track(EventAction action) const;
    void log(const std::string& line, const char* function) const;

    std::shared_ptr<Locker> m_locker;
    std::vector<CXCoreSyncFileResult> m_files;
    Collaborators m_collaborators;
};

}  // namespace cofferix
