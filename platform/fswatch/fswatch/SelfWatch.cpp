/*
 * Follows one folder through an O_PATH descriptor and two inotify watches, one on the folder and
 * one on its parent. handle() turns their events into moved() or deleted(), asking the descriptor
 * for the present path or link count instead of trusting names. After deleted(), end() has removed
 * both watches and nothing more is emitted.
 */
#include "fswatch/SelfWatch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <climits>
#include <string>

#include "fswatch/InotifyHandle.h"

namespace fswatch {

SelfWatch::SelfWatch(QByteArray folder, std::vector<QByteArray> trashFolders, QObject* parent)
    : QObject(parent),
      m_path(std::move(folder)),
      m_trashFolders(trashFolders.empty() ? userTrashFolders() : std::move(trashFolders)),
      m_inotify(
          std::make_unique<InotifyHandle>([this](const InotifyEvent& event) { handle(event); })) {
    // If this fails, for instance on a missing folder or a symbolic link, no watch is added and
    // isWatching() stays false.
    m_pathFd = ::open(m_path.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_pathFd >= 0) {
        m_wd = m_inotify->addWatch(m_path,
                                   IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW);
        watchParent();
    }
}

void SelfWatch::watchParent() {
    const int slash = m_path.lastIndexOf('/');
    const QByteArray parent = slash > 0 ? m_path.left(slash) : QByteArray("/");
    const int wd = m_inotify->addWatch(parent, IN_DELETE | IN_ONLYDIR);
    // inotify returns the same number for a folder it already watches. A rename from /a/b to /a/c
    // keeps the parent's watch; a move to /x/b replaces it.
    if (m_parentWd >= 0 && m_parentWd != wd) {
        m_inotify->removeWatch(m_parentWd);
    }
    m_parentWd = wd;
}

SelfWatch::~SelfWatch() {
    if (m_pathFd >= 0) {
        ::close(m_pathFd);
    }
}

void SelfWatch::drain() {
    m_inotify->drain();
}

std::vector<QByteArray> SelfWatch::userTrashFolders() {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return {QFile::encodeName(QDir(dataHome).filePath(QStringLiteral("Trash")))};
}

bool SelfWatch::isInTrash(const QByteArray& path, const std::vector<QByteArray>& trashFolders) {
    for (const QByteArray& trash : trashFolders) {
        // The added slash keeps /t/Trash2/x from counting as inside /t/Trash. The Trash folder
        // itself does not count either.
        if (!trash.isEmpty() && path.startsWith(trash.endsWith('/') ? trash : trash + '/')) {
            return true;
        }
    }
    const QByteArray own = "/.Trash-" + QByteArray::number(::getuid()) + '/';
    return path.contains(own);
}

void SelfWatch::end() {
    if (m_wd >= 0) {
        m_inotify->removeWatch(m_wd);
        // -1 makes handle() ignore events still queued, including the IN_IGNORED that removing a
        // watch causes, so deleted() is emitted once.
        m_wd = -1;
    }
    if (m_parentWd >= 0) {
        m_inotify->removeWatch(m_parentWd);
        m_parentWd = -1;
    }
}

void SelfWatch::handle(const InotifyEvent& event) {
    if (m_wd < 0) {
        return;
    }
    if (event.wd == m_parentWd && (event.mask & IN_DELETE) && (event.mask & IN_ISDIR) &&
        event.name == m_path.mid(m_path.lastIndexOf('/') + 1)) {
        // Another folder of that name may have come and gone: ours is gone when unlinked.
        struct stat st {};
        if (::fstat(m_pathFd, &st) == 0 && st.st_nlink == 0) {
            end();
            emit deleted();
        }
        return;
    }
    if (event.wd != m_wd) {
        return;
    }
    // IN_IGNORED and IN_UNMOUNT mean the kernel has ended the watch, so the folder can no longer
    // be followed.
    if (event.mask & (IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT)) {
        end();
        emit deleted();
        return;
    }
    if (!(event.mask & IN_MOVE_SELF)) {
        return;
    }
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(m_pathFd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    // readlink() adds no final NUL, so the length comes from n.
    const QByteArray now = n > 0 ? QByteArray(target, static_cast<int>(n)) : QByteArray();
    if (now.isEmpty() || now.endsWith(" (deleted)") || isInTrash(now, m_trashFolders)) {
        end();
        emit deleted();
        return;
    }
    // Moved away and back before the events were read: nothing changed for the receiver.
    if (now == m_path) {
        return;
    }
    // m_path is set first because watchParent() derives the parent from it. The signal comes last,
    // as its receiver may destroy this object.
    m_path = now;
    watchParent();
    emit moved(now);
}

}  // namespace fswatch
