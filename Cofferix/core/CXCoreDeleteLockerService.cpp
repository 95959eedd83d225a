/*
 * Deletes a locker in three steps that run strictly in order: the core's own delete, the clean-up
 * of the folder that held the locker, and a reconcile of the cloud locker list. Each step starts
 * only when the one before it has emitted a value, so a failing core delete ends the stream with
 * the disk and the list untouched. The clean-up is best effort: it gives up silently or with a log
 * line, and its outcome never changes the stream. Before a folder is handed over for removal it
 * has to pass two tests, that nothing visible is left in it and that its place in the cloud folder
 * is exactly right.
 */
#include "core/CXCoreDeleteLockerService.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "VexoLogger/Logger.h"
#include "mountwatch/MountInfo.h"

namespace cofferix {

namespace {

namespace fs = std::filesystem;
// The log calls stand in removeIfEmpty and its callback, but their records carry the name of the
// public step that leads there.
constexpr char kFunction[] = "deleteParentFolderIfEmpty(url:)";

// A mount point of this process's table, a bind mount of the same file system too.
bool isListedMountPoint(const std::string& path) {
    // Read anew on each call, so a mount made since the last deletion is seen.
    const std::vector<mountwatch::MountEntry> entries = mountwatch::MountInfo::readOwn();
    // The match is on the exact text, so the caller has to pass a normalised path without a
    // trailing slash.
    return std::any_of(entries.begin(), entries.end(), [&](const mountwatch::MountEntry& entry) {
        return entry.mountPoint == path;
    });
}

// A real folder, not a link to one.
bool isPlainFolder(const fs::path& path, struct stat& info) {
    // lstat does not follow a link in the last component, so a link to a folder is refused. Links
    // in earlier components are still followed, which is why isRemovableLockerParent tests each
    // level on its own. `info` is filled only when lstat succeeds, and a missing path gives false.
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

CXCoreDeleteLockerService::CXCoreDeleteLockerService(std::shared_ptr<CXCoreClientProtocol> client,
                                                     Collaborators collaborators,
                                                     QString homeFolder, vexo::Logger& logger)
    : m_client(std::move(client)),
      m_ports(std::move(collaborators)),
      m_homeFolder(std::move(homeFolder)),
      m_logger(logger) {}

// The logger is kept as a reference, so it has to outlive the service.
std::shared_ptr<CXCoreDeleteLockerService> CXCoreDeleteLockerService::make(
    std::shared_ptr<CXCoreClientProtocol> client, std::shared_ptr<ItemRemovalPort> removal,
    std::shared_ptr<CloudLockersListReconcilerPort> reconciler) {
    // Collaborators is filled by position, in the order reconciler, visibleFiles, removal, which
    // differs from the order of this method's parameters. The object must be owned by a
    // shared_ptr, since weak_from_this() would otherwise yield an empty pointer and the later
    // steps would be skipped.
    return std::make_shared<CXCoreDeleteLockerService>(
        std::move(client),
        Collaborators{std::move(reconciler), std::make_shared<SyncHiddenNamesFilter>(),
                      std::move(removal)},
        QDir::homePath(), vexo::appLogger());
}

rx::Observable<rx::Unit> CXCoreDeleteLockerService::deleteLocker(const QString& lockerItemId,
                                                                 const QUrl& containerURL) {
    // The steps hold the service weakly and the URL by value, because the stream can outlive both
    // this call and the service. If the service is gone when a step is due, that step becomes an
    // empty stream and the steps after it do not run, though the core delete has already happened.
    const std::weak_ptr<CXCoreDeleteLockerService> weakSelf = weak_from_this();
    return m_client->lockerDelete(lockerItemId)
        .flatMapLatest([weakSelf, containerURL](const rx::Unit&) {
            const auto self = weakSelf.lock();
            return self ? self->deleteParentFolderIfEmpty(containerURL)
                        : rx::Observable<rx::Unit>::empty();
        })
        .flatMapLatest([weakSelf](const rx::Unit&) {
            // Reached whether or not the folder was removed. The removal itself ends in the
            // background, so the reconcile does not wait for it.
            const auto self = weakSelf.lock();
            return self ? self->m_ports.reconciler->reconcileObservable()
                        : rx::Observable<rx::Unit>::empty();
        });
}

rx::Observable<rx::Unit> CXCoreDeleteLockerService::deleteParentFolderIfEmpty(
    const QUrl& containerURL) {
    // The work sits inside create(), so nothing is examined or removed until someone subscribes.
    const std::weak_ptr<CXCoreDeleteLockerService> weakSelf = weak_from_this();
    return rx::Observable<rx::Unit>::create(
        [weakSelf, containerURL](rx::Observer<rx::Unit> observer) {
            if (const auto self = weakSelf.lock()) {
                self->removeIfEmpty(containerURL);
            }
            // Sent even when the folder was kept or the service is gone: deleteLocker starts the
            // reconcile on this value, and without it the locker list would not be brought up to
            // date.
            observer.onNext(rx::Unit{});
            observer.onCompleted();
        });
}

// Works on the container's parent, not on the container. For ".cloud/A/B/C" the folder in question
// is ".cloud/A/B". If C still exists it is one of the listed entries, and it keeps B in place when
// the filter counts it as visible.
void CXCoreDeleteLockerService::removeIfEmpty(const QUrl& containerURL) {
    // cleanPath drops a trailing slash. With "/x/B/C/" left as it is, QFileInfo::path() would
    // return "/x/B/C", the container itself, instead of "/x/B". A URL that is not a local file
    // gives an empty string and ends here, as does the root, which has no parent.
    QString container = QDir::cleanPath(containerURL.toLocalFile());
    if (container.isEmpty() || container == QLatin1String("/")) {
        return;
    }
    const QString parent = QFileInfo(container).path();

    // Hidden entries count too: only the visible-file test decides.
    std::error_code error;
    QStringList entries;
    // Both the constructor and increment() report through `error` instead of throwing. A parent
    // that does not exist sets it at once and the loop body never runs.
    for (fs::directory_iterator it(parent.toStdString(), error), end; !error && it != end;
         it.increment(error)) {
        entries.push_back(QString::fromStdString(it->path().string()));
    }
    // A listing that broke off could look empty though files remain, so any error leaves the
    // folder alone.
    if (error) {
        return;
    }
    // A folder without any entries passes too, and so does one whose entries are all dropped by
    // the filter.
    if (!m_ports.visibleFiles->filterVisibleFileUrls(entries).isEmpty()) {
        return;
    }
    // Tested last, so the debug line appears only for folders that had nothing visible in them.
    if (!isRemovableLockerParent(parent)) {
        m_logger.debug(
            "Locker parent is left in place, it is no locker folder of the cloud "
            "folder: " +
                parent.toStdString(),
            vexo::LogCall{.function = kFunction});
        return;
    }
    // The callback may run after the service is gone, so it captures the logger's address and not
    // `this`.
    vexo::Logger* logger = &m_logger;
    m_ports.removal->removeItemsInBackground(
        {parent}, [logger](const std::optional<QString>& failure) {
            // A failed removal is only logged. The stream does not carry it.
            if (failure) {
                logger->error("Failed to delete locker parent: " + failure->toStdString(),
                              vexo::LogCall{.function = kFunction});
            }
        });
}

// Only ".cloud/<user folder>/<parent>" below "<home>/Cofferix", each step a real folder on the
// same mount: a locker placed anywhere else must never take its surroundings with it.
bool CXCoreDeleteLockerService::isRemovableLockerParent(const QString& parent) const {
    // Both paths are only normalised as text here. Links are dealt with by the lstat checks
    // further down.
    const fs::path home = fs::path(QDir::cleanPath(m_homeFolder).toStdString());
    const fs::path target = fs::path(parent.toStdString()).lexically_normal();
    const fs::path cloud = home / "Cofferix" / ".cloud";
    const fs::path relative = target.lexically_relative(cloud);
    // Exactly two parts must remain below ".cloud". With home "/home/u",
    // "/home/u/Cofferix/.cloud/A/B" gives {A, B} and goes on, while ".cloud/A" gives one part and
    // is refused. The count alone is not enough: "/home/u/Cofferix/X" gives {.., X} and "/home/u"
    // gives {.., ..}, so the ".." tests are needed as well. A trailing slash would show up as an
    // empty last part.
    std::vector<fs::path> parts(relative.begin(), relative.end());
    if (parts.size() != 2 || parts[0] == ".." || parts[0] == "." || parts[1] == ".." ||
        parts[1] == "." || parts[1].empty()) {
        return false;
    }
    struct stat info {};
    struct stat above {};
    // The order matters: after the loop `above` holds the data of the last step, the user folder
    // directly above the target, and the device comparison below relies on that.
    for (const auto& step : {home / "Cofferix", cloud, cloud / parts[0]}) {
        if (!isPlainFolder(step, above)) {
            return false;
        }
    }
    // A device number different from that of the folder above means another file system is mounted
    // on the target. isPlainFolder runs first, so `info` is filled before it is read.
    if (!isPlainFolder(target, info) || info.st_dev != above.st_dev) {
        return false;
    }
    // A bind mount from the same file system has the same device number and passes the comparison
    // above. Only the mount table reveals it.
    return !isListedMountPoint(target.string());
}

}  // namespace cofferix
