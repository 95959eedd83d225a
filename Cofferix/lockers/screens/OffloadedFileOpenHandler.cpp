/*
 * Decides whether offloaded files are downloaded at once or after a question, and carries the
 * download out. With the stored preference on, openOffloadedFiles goes straight to
 * downloadOffloadedFiles; otherwise it presents a sheet whose primary button leads to the same
 * method. The download step turns files into entries named relative to the locker's mount point,
 * passes them to the onload list and then requests a sync. Both routes track the same event.
 */
#include "lockers/screens/OffloadedFileOpenHandler.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "VexoLogger/Logger.h"
#include "lockers/ports/LockerSyncRunning.h"
#include "lockers/runtime/Locker.h"
#include "lockers/sync/CloudFilesListHandler.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

OffloadedFileOpenHandler::OffloadedFileOpenHandler(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {
    // Filling in the system clock here lets modificationTime call `now` without a check.
    if (!m_collaborators.now) {
        m_collaborators.now = [] { return QDateTime::currentSecsSinceEpoch(); };
    }
}

TrackableEvent OffloadedFileOpenHandler::downloadRequestEvent() {
    return {EventCategory::cloudFileManagement,
            EventAction::syncSettings,
            QStringLiteral("cloudAndLocally"),
            0,
            std::nullopt,
            QStringLiteral("folderFile"),
            std::nullopt};
}

void OffloadedFileOpenHandler::openOffloadedFiles(const std::vector<OffloadedFileItem>& files,
                                                  const std::shared_ptr<Locker>& locker) {
    if (!locker || files.empty()) {
        return;
    }
    const auto track = m_collaborators.track;
    // A preference that was never stored counts as false, so the user is asked.
    if (m_collaborators.settings->get(defaultsKeys::downloadOffloadFileInstantly).value_or(false)) {
        downloadOffloadedFiles(files, locker);
        if (track) {
            track(downloadRequestEvent());
        }
        return;
    }
    if (!m_collaborators.presentSheet) {
        return;
    }
    vexo::Logger& logger = m_collaborators.logger ? *m_collaborators.logger : vexo::appLogger();
    // The callback holds the handler weakly, so an open sheet doesn't keep it alive, but holds the
    // locker strongly, so it is still there when the user answers. weak_from_this() needs the
    // handler to be owned by a shared_ptr; otherwise the lock fails and nothing is downloaded.
    auto* alert = new OffloadedFileOpenAlertViewController(
        files,
        [weak = weak_from_this(), locker, track](const std::vector<OffloadedFileItem>& chosen) {
            if (const auto self = weak.lock()) {
                self->downloadOffloadedFiles(chosen, locker);
            }
            if (track) {
                track(downloadRequestEvent());
            }
        },
        m_collaborators.settings, track, logger);
    m_collaborators.presentSheet(alert);
}

// Only a file whose content is local has its date read from disk; an offloaded one, or one without
// a valid date, gets the current time. Both are in whole seconds.
std::int64_t OffloadedFileOpenHandler::modificationTime(const OffloadedFileItem& file) const {
    if (!file.isOffloaded) {
        const QDateTime modified = QFileInfo(file.url.toLocalFile()).lastModified();
        if (modified.isValid()) {
            return modified.toSecsSinceEpoch();
        }
    }
    return m_collaborators.now();
}

void OffloadedFileOpenHandler::downloadOffloadedFiles(const std::vector<OffloadedFileItem>& files,
                                                      const std::shared_ptr<Locker>& locker) {
    if (!locker) {
        return;
    }
    // Without a mount point every name would be taken relative to the working folder.
    const QString mountPath = locker->mountedPath();
    const QDir mountPoint(mountPath);
    std::vector<CloudFileModel> entries;
    for (const OffloadedFileItem& file : files) {
        if (!file.id) {
            continue;
        }
        // With the mount point /m/1, /m/1/Docs/a.txt becomes "Docs/a.txt" and is kept. /m/2/b.txt
        // becomes "../2/b.txt" and the mount point itself ".", so both are left out. A name such
        // as "..notes" passes, since only ".." alone or followed by a slash leads outside.
        const QString name = mountPoint.relativeFilePath(file.url.toLocalFile());
        if (mountPath.isEmpty() || !file.url.isLocalFile() || name.isEmpty() ||
            name == QLatin1String(".") || name.startsWith(QLatin1String("../")) ||
            name == QLatin1String("..") || QDir::isAbsolutePath(name)) {
            if (m_collaborators.logger) {
                m_collaborators.logger->debug(
                    "File outside the locker's mount point left out of the onload list: " +
                        file.url.toString().toStdString(),
                    vexo::LogCall{.function = "downloadOffloadedFiles(files:locker:)"});
            }
            continue;
        }
        entries.push_back(
            {*file.id, name, false, modificationTime(file), locker->uuid().toLower()});
    }
    // The entries are handed over before the sync is requested, so the request can't run ahead of
    // them. The sync is requested even if every file was skipped.
    if (const auto lists = m_collaborators.settings->cloudFilesListHandler()) {
        lists->onload(entries);
    }
    if (m_collaborators.syncStarter) {
        m_collaborators.syncStarter->requestLockerSync(locker, true, {}, false);
    }
}

}  // namespace cofferix
