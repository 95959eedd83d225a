/*
 * Builds the list of file models for one folder by joining what is on disk with the locker's
 * stored records. The records and the folder listing are read separately, matched by path text,
 * and merged so that an item known to both appears once. Failures of the last sync and pending
 * cloud requests are then written over the states, in that order. Sorting by name comes last, on
 * the complete list.
 */
#include "browser/models/DataSourceModelsPresenter.h"

#include <sys/stat.h>

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "VexoLogger/Logger.h"
#include "browser/files/FileUtilities.h"
#include "browser/files/SizeCounting.h"
#include "cloudsync/state/LockerSyncMetadataStorage.h"
#include "lockers/runtime/Locker.h"
#include "lockers/sync/CloudFilesListHandler.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/RealmHelper.h"

namespace cofferix {

namespace fs = std::filesystem;

namespace {

// The folder's path as the records' and the entries' paths are written: normal, no trailing
// separator.
std::string folderKey(const fs::path& folder) {
    // Works on the text alone and resolves no links: "/m/x/../y/" becomes "/m/y". The size test
    // keeps the root "/" from being emptied.
    std::string key = folder.lexically_normal().native();
    while (key.size() > 1 && key.back() == '/') {
        key.pop_back();
    }
    return key;
}

// The key for matching records with entries. The path is taken as it stands, so both sides must
// already be written in the same form.
QString pathKey(const QUrl& url) {
    return QString::fromStdString(localPath(url).native());
}

// A stored name must stay below the mount point: relative, and no empty, "." or ".." part.
bool isUsableRecordName(const QString& name) {
    // Splitting makes "a//b" and "a/" fail through their empty parts and "a/../b" through its
    // "..", while a name such as "..a" passes.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/'))) {
        return false;
    }
    const QStringList parts = name.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString& part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}

// Records hold an empty text where there is no value; the models expect none instead.
std::optional<QString> present(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Whether `path` is `own` or lies below it.
bool isAtOrBelowPath(const QString& path, const QString& own) {
    // A path that starts with own but differs from it is longer, so the index is in range. For own
    // "docs", "docs/a" matches and "docs2" does not.
    return path == own || (path.startsWith(own) && path.at(own.size()) == QLatin1Char('/'));
}

}  // namespace

void sortByFileName(std::vector<FileViewModelPtr>& models) {
    // Qt compares the C locale by code points without a numeric mode: English rules stand in.
    const QLocale locale =
        QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    // Numeric mode puts "file2" before "file10". Names differing only in case, such as "A" and
    // "a", tie and keep their order through the stable sort.
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(models.begin(), models.end(),
                     [&](const FileViewModelPtr& a, const FileViewModelPtr& b) {
                         return collator.compare(a->fileName(), b->fileName()) < 0;
                     });
}

DataSourceModelsPresenter::Sources DataSourceModelsPresenter::sourcesOf(
    std::shared_ptr<PersistentStorage> settings,
    std::function<std::shared_ptr<Locker>()> presentedLocker, vexo::Logger* logger) {
    Sources sources;
    // The lambdas keep their own copies of settings and ask it again at each call. They have to be
    // made before settings is moved into the sources below.
    sources.cloudFiles = [settings] { return settings->cloudFilesListHandler(); };
    sources.failedFileResults = [settings]() -> std::optional<std::vector<CXCoreSyncFileResult>> {
        const auto store = settings->syncMetadataStorage();
        return store ? store->failedFileResults() : std::nullopt;
    };
    sources.presentedLocker = std::move(presentedLocker);
    sources.settings = std::move(settings);
    sources.logger = logger;
    return sources;
}

DataSourceModelsPresenter::DataSourceModelsPresenter(std::shared_ptr<Locker> locker,
                                                     Sources sources)
    : m_locker(std::move(locker)), m_sources(std::move(sources)) {}

// One directory entry with its status already taken, so that merging and sorting need no second
// look at the disk. The path is the same text pathKey gives, and the date is in nanoseconds since
// the epoch.
struct DataSourceModelsPresenter::Entry {
    QUrl url;
    QString path;
    bool isDirectory = false;
    std::optional<std::int64_t> modifiedNs;
};

// Records are read before the folder, and those that stand on their own are set aside as extras.
// The remaining ones only lend their id, size, state and icon to the entry found at the same path.
// When the folder cannot be listed, the result consists of the extras alone.
std::vector<FileViewModelPtr> DataSourceModelsPresenter::models(
    const std::optional<QUrl>& directory, bool sortByName, const ErrorHandler& onError) const {
    if (!directory) {
        return {};
    }
    const std::vector<FileViewModelPtr> stored = storedModels(*directory);
    const std::optional<std::vector<Entry>> entries = listFolder(*directory, onError);
    // A stored record stands on its own when nothing is at its place (held only in the cloud) or
    // a folder is. The records are the folder's children, so its listing tells; without one
    // each is read, and one whose status does not read is dropped.
    QHash<QString, bool> listedFolders;
    if (entries) {
        listedFolders.reserve(static_cast<int>(entries->size()));
        // Hidden entries are included here on purpose of the lookup: a record whose file is hidden
        // but present must not pass for one held only in the cloud.
        for (const Entry& entry : *entries) {
            listedFolders.insert(entry.path, entry.isDirectory);
        }
    }
    std::vector<FileViewModelPtr> extras;
    for (const FileViewModelPtr& model : stored) {
        if (entries) {
            const auto found = listedFolders.constFind(pathKey(model->url()));
            // A record of "a.txt" is left out when that file is on disk, since listedModels makes
            // its model. A folder's record is kept, and listedModels leaves out the entry instead;
            // the two conditions must change together or folders appear twice or not at all.
            if (found == listedFolders.constEnd() || found.value()) {
                extras.push_back(model);
            }
            continue;
        }
        struct stat status {};
        if (::lstat(localPath(model->url()).c_str(), &status) == 0) {
            if (S_ISDIR(status.st_mode)) {
                extras.push_back(model);
            }
        } else if (errno == ENOENT || errno == ENOTDIR) {
            // ENOTDIR means that a part of the path above the item is not a folder, so nothing can
            // be at its place either.
            extras.push_back(model);
        }
    }
    std::vector<FileViewModelPtr> result =
        entries ? listedModels(*entries, stored) : std::vector<FileViewModelPtr>();
    result.insert(result.end(), extras.begin(), extras.end());
    markFailedResults(result);
    // Runs after the failures, so an item that failed earlier but has a pending request shows as
    // syncing and not as an error.
    markPendingRequests(result);
    // The sort is stable, so of two equal names the disk entry stays ahead of the extra.
    if (sortByName) {
        sortByFileName(result);
    }
    return result;
}

// Builds the whole folder to find one model, so that it carries the same merged state as in the
// list. The order does not matter here and sorting is skipped. The result is null when no path
// matches.
FileViewModelPtr DataSourceModelsPresenter::model(const QUrl& url,
                                                  const std::optional<QUrl>& directory,
                                                  const ErrorHandler& onError) const {
    const QString wanted = pathKey(url);
    for (const FileViewModelPtr& model : models(directory, false, onError)) {
        if (pathKey(model->url()) == wanted) {
            return model;
        }
    }
    return nullptr;
}

// Goes through all records of the locker and keeps those whose parent is the wanted folder.
// Without a record store, or when reading it throws a standard exception, the result is empty and
// the folder's entries can still be shown.
std::vector<FileViewModelPtr> DataSourceModelsPresenter::storedModels(const QUrl& directory) const {
    const std::shared_ptr<RealmHelper> records = m_locker->objectStoreHelper();
    if (!records) {
        return {};
    }
    std::vector<FileItem> items;
    try {
        items = records->allItems();
    } catch (const std::exception& error) {
        if (m_sources.logger) {
            m_sources.logger->error(std::string("Failed to read the locker's file records: ") +
                                    error.what());
        }
        return {};
    }
    const fs::path mount = localPath(m_locker->mountedURL());
    const std::string wanted = folderKey(localPath(directory));
    std::vector<FileViewModelPtr> models;
    std::size_t unusable = 0;
    for (const FileItem& item : items) {
        if (!isUsableRecordName(item.name)) {
            ++unusable;
            continue;
        }
        const fs::path path = mount / item.name.toStdString();
        // With the mount "/m" and the name "docs/a.txt" the parent is "/m/docs". The record
        // "docs/x/b.txt" is not a direct child and is passed over.
        if (folderKey(path.parent_path()) != wanted) {
            continue;
        }
        const QUrl url = fileUrl(path);
        const std::optional<QString> id = present(item.id);
        // A cloud request in progress wins over the state text in the record, which may have been
        // written before it.
        const FileViewModel::State state = isFileSyncing(id)
                                               ? FileViewModel::State::Case::syncing
                                               : FileViewModel::State::fromCoreState(item.state);
        // The record's size is passed even when it is zero, so make() starts no size count for
        // these models.
        models.push_back(FileViewModel::make(url, url, id, item.size, item.type, state,
                                             present(item.icon), m_sources.settings));
    }
    // Counted over the loop and logged once per call, not once per record.
    if (unusable > 0 && m_sources.logger) {
        m_sources.logger->error("Skipped " + std::to_string(unusable) +
                                " file records whose names leave the locker");
    }
    return models;
}

std::optional<std::vector<DataSourceModelsPresenter::Entry>> DataSourceModelsPresenter::listFolder(
    const QUrl& directory, const ErrorHandler& onError) const {
    std::vector<Entry> entries;
    try {
        // Normal, as the records' paths are made.
        const fs::path folder(folderKey(localPath(directory)));
        // Opening and advancing the iterator can throw. A failed lstat is turned into the same
        // exception type, so a single handler below reports each of these failures and gives up
        // the whole listing.
        for (const fs::directory_entry& found : fs::directory_iterator(folder)) {
            // Each date read once, so the order is one strict weak ordering.
            struct stat status {};
            if (::lstat(found.path().c_str(), &status) != 0) {
                if (errno == ENOENT) {
                    continue;  // removed since the listing
                }
                throw fs::filesystem_error("lstat", found.path(),
                                           std::error_code(errno, std::generic_category()));
            }
            // The status is that of the entry itself, so a link to a folder is not a directory.
            // The seconds are widened before multiplying: 2 s and 5 ns give 2000000005.
            entries.push_back({fileUrl(found.path()), QString::fromStdString(found.path().native()),
                               S_ISDIR(status.st_mode),
                               static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                                   status.st_mtim.tv_nsec});
        }
    } catch (const fs::filesystem_error&) {
        if (onError) {
            onError(std::current_exception());
        }
        return std::nullopt;
    }
    return entries;
}

std::vector<FileViewModelPtr> DataSourceModelsPresenter::listedModels(
    const QUrl& directory, const std::vector<FileViewModelPtr>& stored,
    const ErrorHandler& onError) const {
    const std::optional<std::vector<Entry>> entries = listFolder(directory, onError);
    return entries ? listedModels(*entries, stored) : std::vector<FileViewModelPtr>();
}

std::vector<FileViewModelPtr> DataSourceModelsPresenter::listedModels(
    const std::vector<Entry>& listing, const std::vector<FileViewModelPtr>& stored) const {
    // Sorts pointers in place of entries; they stay valid because the listing is neither changed
    // nor copied here.
    std::vector<const Entry*> entries;
    entries.reserve(listing.size());
    for (const Entry& entry : listing) {
        if (isVisibleFileUrl(entry.url)) {
            entries.push_back(&entry);
        }
    }
    // Newest first; an entry without a date never moves ahead of another.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry* a, const Entry* b) {
        return a->modifiedNs && (!b->modifiedNs || *a->modifiedNs > *b->modifiedNs);
    });

    QHash<QString, const FileViewModel*> storedByPath;
    storedByPath.reserve(static_cast<int>(stored.size()));
    for (const FileViewModelPtr& model : stored) {
        const QString key = pathKey(model->url());
        // The first record of a path wins. Without the test, insert would replace it with a later
        // duplicate.
        if (!storedByPath.contains(key)) {
            storedByPath.insert(key, model.get());
        }
    }
    std::vector<FileViewModelPtr> models;
    models.reserve(entries.size());
    for (const Entry* entry : entries) {
        const FileViewModel* match = storedByPath.value(entry->path, nullptr);
        if (entry->isDirectory && match) {
            continue;  // the stored record stands for it, after the entries
        }
        // An entry without a record gets no state at all, which differs from being onloaded.
        std::optional<FileViewModel::State> state;
        if (match) {
            state =
                isFileSyncing(match->id()) ? FileViewModel::State::Case::syncing : match->state();
        }
        // No kind is given, so make() takes the folder flag from the listing and leaves the type
        // of a file for later. Without a record the size is missing too, and make() may start
        // counting it.
        models.push_back(FileViewModel::make(
            entry->url, entry->url, match ? match->id() : std::nullopt,
            match ? match->sizeInBytes() : std::nullopt, std::nullopt, state,
            match ? match->iconString() : std::nullopt, m_sources.settings, entry->isDirectory));
    }
    return models;
}

// Needs an id, a locker that is syncing or waiting to, and a cloud entry that reports the id as
// syncing. The cloud list is fetched only after the first two hold.
bool DataSourceModelsPresenter::isFileSyncing(const std::optional<QString>& id) const {
    if (!id) {
        return false;
    }
    const std::optional<SyncState>& state = m_locker->syncStateHandler().state();
    if (!state ||
        (state->kind() != SyncState::Case::syncing && state->kind() != SyncState::Case::pending)) {
        return false;
    }
    const auto cloudFiles = m_sources.cloudFiles ? m_sources.cloudFiles() : nullptr;
    return cloudFiles && cloudFiles->isSyncing(*id);
}

QString DataSourceModelsPresenter::lockerRelativePath(const FileViewModel& model) const {
    const QString mount = QString::fromStdString(folderKey(localPath(m_locker->mountedURL())));
    const QString path = pathKey(model.url());
    // The slash is part of the test, so with the mount "/m/l" the path "/m/l2/a" is not below it,
    // while "/m/l/docs/a" gives "docs/a". The mount point itself gives an empty text.
    if (mount.isEmpty() || !path.startsWith(mount + QLatin1Char('/'))) {
        return {};
    }
    return path.mid(mount.size() + 1);
}

void DataSourceModelsPresenter::markFailedResults(std::vector<FileViewModelPtr>& models) const {
    // The results are the presented locker's: another locker's models are not theirs.
    const auto presented = m_sources.presentedLocker ? m_sources.presentedLocker() : nullptr;
    if (!presented || presented->uuid().toLower() != m_locker->uuid().toLower() ||
        !m_sources.failedFileResults) {
        return;
    }
    const auto results = m_sources.failedFileResults();
    if (!results) {
        return;
    }
    // Each failure goes to the first model at its path or above it, so a folder shows the failure
    // of a file deep inside. When several fall below one folder, the message of the last one
    // stays.
    for (const CXCoreSyncFileResult& result : *results) {
        for (const FileViewModelPtr& model : models) {
            const QString relative = lockerRelativePath(*model);
            // An empty relative path must be ruled out first, as it stands for a model outside the
            // mount point.
            if (!relative.isEmpty() && isAtOrBelowPath(result.path, relative)) {
                model->setState(FileViewModel::State::error(
                    result.error ? std::optional<QString>(result.error->errorDescription())
                                 : std::nullopt));
                break;
            }
        }
    }
}

void DataSourceModelsPresenter::markPendingRequests(std::vector<FileViewModelPtr>& models) const {
    const auto cloudFiles = m_sources.cloudFiles ? m_sources.cloudFiles() : nullptr;
    if (!cloudFiles) {
        return;
    }
    const QString lockerId = m_locker->uuid().toLower();
    // Offload and onload requests are handled alike, since both show as syncing.
    std::vector<CloudFileModel> entries =
        cloudFiles->entriesForLocker(lockerId, CloudFileListType::offload);
    for (const CloudFileModel& entry :
         cloudFiles->entriesForLocker(lockerId, CloudFileListType::onload)) {
        entries.push_back(entry);
    }
    for (const CloudFileModel& entry : entries) {
        for (const FileViewModelPtr& model : models) {
            // A folder matches by path, so a request for "docs/a.txt" marks the folder "docs".
            // Anything else matches by id, and a model without an id is left as it is.
            const bool matches =
                isDirectoryEntry(model->url())
                    ? [&] {
                          const QString relative = lockerRelativePath(*model);
                          return !relative.isEmpty() && isAtOrBelowPath(entry.name, relative);
                      }()
                    : model->id() && *model->id() == entry.id;
            if (matches) {
                model->setState(FileViewModel::State::Case::syncing);
                break;
            }
        }
    }
}

}  // namespace cofferix
