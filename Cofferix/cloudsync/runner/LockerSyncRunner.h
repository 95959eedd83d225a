#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

#include "browser/files/ListedFile.h"
#include "core/CXCoreFileInfo.h"
#include "identity/crypto/CryptoToolbox.h"
#include "lockers/ports/LockerSyncRunning.h"

namespace dispatch {
class SerialQueue;
}

namespace cofferix {

class CXCoreForceRevertFilesService;
class CXCoreListFilesService;
class CXCoreSyncService;
class CloudStorageProviding;
class RealmHelper;

// The listing record of a core entry: its path without every occurrence of the mount path and
// "/", its icon as standard Base64.
ListedFile listedFile(const CXCoreFileInfo& file, const QString& mountPath,
                      const CryptoToolbox& toolbox);

// One cloud locker's sync runs: revert, pin states, the core's sync, the listing stored as the
// locker's file records, and a quota refresh after a completed run. Made on the locker's first
// sync and kept by it.
class LockerSyncRunner final : public LockerSyncRunning,
                               public std::enable_shared_from_this<LockerSyncRunner> {
public:
    // The locker's file database as it is now (none while it has none), read at each run's
    // store, so a database opened after the runner was made is used.
    using FileDatabase = std::function<std::shared_ptr<RealmHelper>()>;

    struct Services {
        std::shared_ptr<CXCoreSyncService> cxCoreSyncService;
        std::shared_ptr<CXCoreListFilesService> cxCoreListFilesService;
        std::shared_ptr<CXCoreForceRevertFilesService> cxCoreForceRevertFilesService;
        // None: no quota refresh.
        std::shared_ptr<CloudStorageProviding> cloudStorage;
    };

    // `queue` outlives the runner: the shared queue, or a test's over a fake clock.
    LockerSyncRunner(QString lockerId, QUrl mountedURL, FileDatabase objectStoreHelper,
                     Services services, dispatch::SerialQueue& queue = sharedQueue());

    // Cold: each subscription is one run, started on the queue. The result, and the completion,
    // arrive on the queue 2 seconds after the file records were saved; a failure passes on at
    // once (CXCoreError from the core steps, CommonError objectStoreHelperNotProvided without a
    // file database, cxCoreSyncFinishedWithoutResult). A runner released meanwhile ends the run
    // with nothing.
    rx::Observable<CXCoreSyncResult> sync(const std::vector<CloudFileModel>& onloadedFiles,
                                          const std::vector<CloudFileModel>& offloadedFiles,
                                          const std::vector<CXCoreSyncFileResult>& filesToRevert,
                                          ProgressListener listener) override;

    const QString& lockerId() const { return m_lockerId; }
    const QUrl& mountedURL() const { return m_mountedURL; }
    std::shared_ptr<RealmHelper> objectStoreHelper() const {
        return m_objectStoreHelper ? m_objectStoreHelper() : nullptr;
    }

    // "com.lockerSynRunner.queue", made at the first use and kept for the run.
    static dispatch::SerialQueue& sharedQueue();

private:
    const QString m_lockerId;
    const QUrl m_mountedURL;
    const FileDatabase m_objectStoreHelper;
    const Services m_services;
    dispatch::SerialQueue& m_queue;
    const CryptoToolbox m_toolbox;
};

}  // namespace cofferix
