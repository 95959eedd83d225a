/*
 * Turns file system events into a locker's reactions and carries out its unmount requests.
 * updateWatches brings the watches in line with the mount state: one on the mounted volume, which
 * feeds handleSubitemChange, and others on the container folder, which lead to handleFolderMoved
 * and handleFolderDeleted on a later turn of the main queue. For a locker that is not local, a
 * visible change waits in m_changeHandlerURL until the timer calls processPendingChanges, which
 * asks for the sync. Work that has to wait for the volume to go is queued in m_whenUnmounted and
 * released by runWhenUnmounted.
 */
#include <QDir>
#include <QFile>

#include "VexoLogger/Logger.h"
#include "common/files/FileLocation.h"
#include "dispatch/MainQueue.h"
#include "dispatch/Timer.h"
#include "lockers/ports/LockerChangeReactions.h"
#include "lockers/runtime/Locker.h"
#include "lockers/runtime/LockerWatches.h"

namespace cofferix {

namespace {

constexpr int kPresentRetryCount = 3;

// The watches report raw file name bytes; decodeName undoes the encodeName used when the watches
// are made.
QUrl urlOfBytes(const QByteArray& path) {
    return QUrl::fromLocalFile(QFile::decodeName(path));
}

// Whether the path below the volume passes through the sync engine's own folder.
bool isInSyncFolder(const QString& mountPath, const QString& path) {
    // Whole components are compared, at any depth: with the mount path /mnt/A, /mnt/A/x/.cxsync/j
    // matches and /mnt/A/notes.cxsync does not.
    const QString relative = path.mid(mountPath.size());
    for (const QStringView& component : QStringView(relative).split(u'/', Qt::SkipEmptyParts)) {
        if (component == u".cxsync") {
            return true;
        }
    }
    return false;
}

bool isDefaultLocker(const LockerChangeReactions& changes, const QUrl& folder) {
    const std::optional<QUrl> defaultURL = changes.defaultLockerURL();
    return defaultURL && isSameLocation(*defaultURL, folder);
}

}  // namespace

// The URL the folder watches were made with, which handleFolderMoved leaves alone when it sets
// m_containerURL: after a move from /a/Old to /a/New this still gives /a/Old, the URL to remove
// from the list. Without such a URL it is m_containerURL.
QUrl Locker::listedContainerURL() const {
    return m_watches && !m_watches->watchedContainerURL.isEmpty() ? m_watches->watchedContainerURL
                                                                  : m_containerURL;
}

// Can be called again after a state change, as watches that still fit are kept. Mounting has the
// folder watches only, mounted adds the volume's, unmounting drops that one again and unmounted
// drops them all.
void Locker::updateWatches() {
    if (!m_watches) {
        m_watches = std::make_unique<Watches>();
    }
    Watches& watches = *m_watches;
    const bool folderWatched = m_state != LockerState::unmounted;
    // A watch made while mounting would see the covered folder, not the volume.
    const bool volumeWatched = m_state == LockerState::mounted;

    if (!volumeWatched) {
        watches.mountPoint.reset();
    } else if (!watches.mountPoint && !m_mountedURL.isEmpty()) {
        watches.mountPoint =
            std::make_unique<fswatch::TreeWatch>(QFile::encodeName(m_mountedURL.toLocalFile()));
        connect(watches.mountPoint.get(), &fswatch::TreeWatch::changed, this,
                [this](const QByteArray& path) { handleSubitemChange(urlOfBytes(path)); });
        const auto limitReached = [this] {
            log("The watch limit is reached: only the top folder of the locker is watched now");
        };
        connect(watches.mountPoint.get(), &fswatch::TreeWatch::watchLimitReached, this,
                limitReached);
        // Asked directly as well, because a limit reached inside the constructor comes before the
        // connection above and its signal would be missed.
        if (watches.mountPoint->isRootOnly()) {
            limitReached();
        }
    }

    if (!folderWatched) {
        watches.cipherDirChangesHandler.reset();
        watches.lockerTitleRenameHandler.reset();
        return;
    }
    // The rename watch stands for the whole set of folder watches. Leaving here keeps them, and
    // watchedContainerURL with them, through the later states of the same mount.
    if (watches.lockerTitleRenameHandler) {
        return;
    }
    watches.watchedContainerURL = m_containerURL;
    const QByteArray folder = QFile::encodeName(QDir::cleanPath(m_containerURL.toLocalFile()));
    const std::weak_ptr<Locker> weak = weak_from_this();
    if (m_type == LockerType::local) {
        watches.cipherDirChangesHandler = std::make_unique<fswatch::TreeWatch>(folder);
        connect(watches.cipherDirChangesHandler.get(), &fswatch::TreeWatch::changed, this,
                [weak](const QByteArray&) {
                    // No path is handed on: the change lies in the container folder, not in the
                    // mounted volume, so std::nullopt says only that something changed.
                    dispatch::main().async([weak] {
                        const auto locker = weak.lock();
                        if (locker && locker->onFilesChanged) {
                            locker->onFilesChanged(std::nullopt);
                        }
                    });
                });
    }
    watches.lockerTitleRenameHandler = std::make_unique<fswatch::SelfWatch>(folder);
    // Moved to the main queue's next turn: the reactions end the watch that tells them.
    connect(watches.lockerTitleRenameHandler.get(), &fswatch::SelfWatch::moved, this,
            [weak](const QByteArray& newPath) {
                dispatch::main().async([weak, url = urlOfBytes(newPath)] {
                    if (const auto locker = weak.lock()) {
                        locker->handleFolderMoved(url);
                    }
                });
            });
    connect(watches.lockerTitleRenameHandler.get(), &fswatch::SelfWatch::deleted, this, [weak] {
        dispatch::main().async([weak] {
            if (const auto locker = weak.lock()) {
                locker->handleFolderDeleted();
            }
        });
    });
}

void Locker::runWhenUnmounted() {
    m_forceWhenSoftRefused = false;
    // The list is emptied before the first step runs, so a step that queues another does not
    // disturb the loop, and no step runs twice.
    for (auto& step : std::exchange(m_whenUnmounted, {})) {
        step();
    }
}

void Locker::unmountSoftlyOrByForce(std::function<void()> onUnmounted) {
    unmountThen(true, std::move(onUnmounted));
}

void Locker::unmountByForce(std::function<void()> onUnmounted) {
    unmountThen(false, std::move(onUnmounted));
}

// Queues the callback first, so it is in place however soon the volume ends, then picks the way by
// state. An unmounted locker releases the queue at once; the callback still comes through the main
// queue, not from within this call.
void Locker::unmountThen(bool softFirst, std::function<void()> onUnmounted) {
    m_whenUnmounted.push_back(
        [onUnmounted = std::move(onUnmounted)] { dispatch::main().async(onUnmounted); });
    if (m_state == LockerState::unmounted) {
        runWhenUnmounted();
        return;
    }
    // An accepted soft unmount leaves the state at unmounting, where the flag stays set for a
    // later refusal. A refusal on the spot leaves it at mounted, so the last branch goes on by
    // force within the same call.
    if (softFirst && m_state == LockerState::mounted) {
        m_forceWhenSoftRefused = true;
        unmount(false);
    }
    if (m_state == LockerState::unmounting) {
        // A soft unmount in flight goes on by force when refused.
        m_forceWhenSoftRefused = true;
        return;
    }
    // Refused at once (a sync runs) or still mounting: by force.
    if (m_state == LockerState::mounted || m_state == LockerState::mounting) {
        m_forceWhenSoftRefused = false;
        unmount(true);
    }
}

void Locker::handleSubitemChange(const QUrl& url) {
    if (m_mountedURL.isEmpty()) {
        return;
    }
    const QString mountPath = QDir::cleanPath(m_mountedURL.toLocalFile());
    const QString path = QDir::cleanPath(url.toLocalFile());
    const bool isMountPoint = path == mountPath;
    // The added slash keeps out siblings with the same beginning: for /mnt/A, the path /mnt/A/x
    // passes and /mnt/AB/x does not.
    if (!isMountPoint && !path.startsWith(mountPath + u'/')) {
        return;
    }
    // Any change within the sync folder (its journals too): the sync's own writes.
    if (isInSyncFolder(mountPath, path) || m_syncStateHandler.isSyncing()) {
        return;
    }
    const std::shared_ptr<LockerChangeReactions> changes = m_collaborators.changes;
    const bool visible = changes && !changes->visibleFiles({path}).isEmpty();
    // A local locker has nothing to sync: the change counts as activity unless some locker syncs,
    // and the files callback is told. Visibility plays no part here.
    if (m_type == LockerType::local) {
        if (!isMountPoint && changes && !changes->anyLockerSyncing()) {
            changes->inputOutputOperationPerformed();
        }
        if (onFilesChanged) {
            onFilesChanged(std::vector<QUrl>{url});
        }
        return;
    }
    if (onFilesChanged) {
        onFilesChanged(std::vector<QUrl>{url});
    }
    // The callback above hears of hidden files and the mount point too, but neither starts a sync.
    if (!visible || isMountPoint) {
        return;
    }
    if (!m_changeHandlerTimer) {
        const std::weak_ptr<Locker> weak = weak_from_this();
        m_changeHandlerTimer = std::make_unique<dispatch::Timer>(
            dispatch::main(), dispatch::Timer::Mode::OneShot, [weak] {
                if (const auto locker = weak.lock()) {
                    locker->processPendingChanges();
                }
            });
    }
    // Only the latest URL is kept. If a, b and c change before the timer fires, one sync is asked
    // for, with c.
    m_changeHandlerURL = url;
    m_changeHandlerTimer->start(m_collaborators.changeSyncDelay);
}

void Locker::processPendingChanges() {
    if (!m_changeHandlerTimer || !m_changeHandlerURL) {
        return;
    }
    // Taking the URL out first makes a second call return early, so one change does not lead to
    // two syncs. Stopping the timer lets this also be called before the delay is over.
    const QUrl url = *std::exchange(m_changeHandlerURL, std::nullopt);
    m_changeHandlerTimer->stop();
    if (const std::shared_ptr<LockerChangeReactions> changes = m_collaborators.changes) {
        if (!changes->anyLockerSyncing()) {
            changes->inputOutputOperationPerformed();
        }
        changes->syncLockerAfterLocalChange(m_uuid, url);
    }
}

// Takes the locker off the list under its old URL and mounts the folder again at the new one.
// Without the reactions nothing changes, not even m_containerURL.
void Locker::handleFolderMoved(const QUrl& newURL) {
    const std::shared_ptr<LockerChangeReactions> changes = m_collaborators.changes;
    if (!changes) {
        return;
    }
    const QUrl listedURL = listedContainerURL();
    // Asked before the removal and before m_containerURL changes, since afterwards the old folder
    // could no longer be compared with the default.
    const bool wasDefault = isDefaultLocker(*changes, m_containerURL);
    log("Locker folder moved to " + newURL.toLocalFile().toStdString());
    // The old volume's server still serves the old folder: the new locker mounts only once it
    // has gone, on a later turn so the list is not changed while it removes this one. Held
    // until then, as the list lets go of it now.
    m_whenUnmounted.push_back([self = shared_from_this(), changes, newURL] {
        dispatch::main().async([self, changes, newURL] {
            changes->mountLockerAndMarkItAsPresented(newURL, self->m_type, kPresentRetryCount);
        });
    });
    changes->removeLocker(listedURL);
    // Not listed (any more): the volume ends all the same.
    if (m_state == LockerState::mounted || m_state == LockerState::mounting) {
        unmount(true);
    }
    m_containerURL = newURL;
    if (wasDefault) {
        changes->saveDefaultLockerURL(newURL);
    }
    // With the volume already gone, no later unmount would release the step queued above. If it
    // was released in the meantime, the queue is empty and this does nothing.
    if (m_state == LockerState::unmounted) {
        runWhenUnmounted();
    }
}

void Locker::handleFolderDeleted() {
    const std::shared_ptr<LockerChangeReactions> changes = m_collaborators.changes;
    if (!changes) {
        return;
    }
    // The default entry and the list entry are both looked up by the listed URL, and the default
    // goes first. Unlike a move, nothing is queued for a new mount, as there is no folder left to
    // open.
    const QUrl listedURL = listedContainerURL();
    if (isDefaultLocker(*changes, listedURL)) {
        changes->removeDefaultLockerURL();
    }
    log("Locker folder deleted: " + listedURL.toLocalFile().toStdString());
    changes->removeLocker(listedURL);
}

}  // namespace cofferix
