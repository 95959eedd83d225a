#pragma once

#include <QUrl>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "browser/models/FileViewModel.h"
#include "core/CXCoreSyncResult.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class CloudFilesListHandler;
class Locker;
class PersistentStorage;

// Sorts by shown name as people read names: digits by value, letters without regard to case;
// models of equal names keep their order.
void sortByFileName(std::vector<FileViewModelPtr>& models);

// The models of one folder of a mounted locker: its entries on disk merged with the locker's
// stored file records (files and folders held only in the cloud), with their sync states from the
// last sync's failures and the pending cloud-file requests. A value; every call reads the disk,
// the records and the sync data afresh. Synchronous, on the main thread.
class DataSourceModelsPresenter {
public:
    using ErrorHandler = std::function<void(const std::exception_ptr&)>;

    // What the presenter reads besides its locker; each may answer none.
    struct Sources {
        std::function<std::shared_ptr<CloudFilesListHandler>()> cloudFiles;
        // The failing files of the presented locker's last run.
        std::function<std::optional<std::vector<CXCoreSyncFileResult>>()> failedFileResults;
        std::function<std::shared_ptr<Locker>()> presentedLocker;
        // The settings the models read; none: PersistentStorage::shared().
        std::shared_ptr<const PersistentStorage> settings;
        vexo::Logger* logger = nullptr;
    };

    // The sources over the store's cloud file lists and sync results.
    static Sources sourcesOf(std::shared_ptr<PersistentStorage> settings,
                             std::function<std::shared_ptr<Locker>()> presentedLocker,
                             vexo::Logger* logger);

    DataSourceModelsPresenter(std::shared_ptr<Locker> locker, Sources sources);

    const std::shared_ptr<Locker>& locker() const { return m_locker; }

    // Empty for no folder, without calling the handler. A folder that cannot be listed calls the
    // handler once and still gives the stored models that stand on their own.
    std::vector<FileViewModelPtr> models(const std::optional<QUrl>& directory, bool sortByName,
                                         const ErrorHandler& onError) const;
    // The model of `url` among the folder's, by path.
    FileViewModelPtr model(const QUrl& url, const std::optional<QUrl>& directory,
                           const ErrorHandler& onError) const;
    // The locker's records of the folder's direct children.
    std::vector<FileViewModelPtr> storedModels(const QUrl& directory) const;
    // The folder's visible entries, newest first then the undated ones in listing order, with
    // what their records say.
    std::vector<FileViewModelPtr> listedModels(const QUrl& directory,
                                               const std::vector<FileViewModelPtr>& stored,
                                               const ErrorHandler& onError) const;
    // Whether the locker syncs (or waits to) and a pending cloud-file entry of the id syncs.
    bool isFileSyncing(const std::optional<QString>& id) const;

private:
    struct Entry;
    // Every entry of the folder (hidden ones too) with its own status, read once; none when the
    // folder cannot be listed or an entry's status cannot be read (the handler is told).
    std::optional<std::vector<Entry>> listFolder(const QUrl& directory,
                                                 const ErrorHandler& onError) const;
    std::vector<FileViewModelPtr> listedModels(const std::vector<Entry>& entries,
                                               const std::vector<FileViewModelPtr>& stored) const;
    // The path below the presented locker's mount point; empty when it is not below it.
    QString lockerRelativePath(const FileViewModel& model) const;
    void markFailedResults(std::vector<FileViewModelPtr>& models) const;
    void markPendingRequests(std::vector<FileViewModelPtr>& models) const;

    std::shared_ptr<Locker> m_locker;
    Sources m_sources;
};

}  // namespace cofferix
