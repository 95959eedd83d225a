/*
 * Watches a folder tree with one inotify watch per folder, since inotify does not look below a
 * folder. m_folders maps each watch to its path; handle() uses it to name the changed path and
 * keeps it in step as folders appear, move or vanish. When the watch limit is hit, the tree is
 * given up and only the root stays watched.
 */
#include "fswatch/TreeWatch.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <cerrno>

#include "fswatch/InotifyHandle.h"

namespace fswatch {

namespace {

constexpr std::uint32_t kTreeMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE |
                                    IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_ONLYDIR |
                                    IN_DONT_FOLLOW | IN_EXCL_UNLINK;

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
    if (name.isEmpty()) {
        // An event without a name is about the watched folder itself.
        return folder;
    }
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

}  // namespace

// Folders of this name are neither watched nor entered, though a change to the entry itself is
// still reported by its parent's watch.
bool isSyncFolderName(const QByteArray& name) {
    return name == ".cxsync";
}

TreeWatch::TreeWatch(QByteArray root, QObject* parent, std::size_t maxFolders)
    : QObject(parent),
      m_root(std::move(root)),
      m_maxFolders(maxFolders),
      m_inotify(
          std::make_unique<InotifyHandle>([this](const InotifyEvent& event) { handle(event); })) {
    if (!watchTree(m_root)) {
        fallBackToRoot();
    }
}

TreeWatch::~TreeWatch() = default;

bool TreeWatch::isWatching() const {
    return m_rootWd >= 0;
}

std::vector<QByteArray> TreeWatch::watchedFolders() const {
    std::vector<QByteArray> folders;
    folders.reserve(m_folders.size());
    for (const auto& [wd, folder] : m_folders) {
        folders.push_back(folder);
    }
    return folders;
}

void TreeWatch::drain() {
    m_inotify->drain();
}

bool TreeWatch::addFolder(const QByteArray& folder) {
    // Zero means no cap of our own; the system's limit still applies.
    if (m_maxFolders > 0 && m_folders.size() >= m_maxFolders) {
        return false;
    }
    const int wd = m_inotify->addWatch(folder, kTreeMask);
    if (wd < 0) {
        // Gone or not a folder by now: nothing to watch. Only the limit ends the tree.
        return errno != ENOSPC;
    }
    // A folder already watched gives the same number again, so this replaces its old path instead
    // of adding an entry.
    m_folders[wd] = folder;
    if (folder == m_root) {
        m_rootWd = wd;
    }
    return true;
}

bool TreeWatch::watchTree(const QByteArray& folder) {
    // The watch is added before the listing, so a subfolder made meanwhile shows up in the
    // listing, as an event, or both. Both does no harm, as the watch is the same.
    if (!addFolder(folder)) {
        return false;
    }
    if (m_rootOnly) {
        return true;
    }
    DIR* dir = ::opendir(folder.constData());
    if (!dir) {
        return true;
    }
    // Collected first so that the directory is closed before going deeper; otherwise each level
    // would hold a descriptor open.
    std::vector<QByteArray> below;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == ".." || isSyncFolderName(name)) {
            continue;
        }
        const QByteArray path = joined(folder, name);
        struct stat st {};
        // Some file systems do not fill in d_type, so lstat() decides there. Symbolic links are
        // not followed in either case.
        if (entry->d_type == DT_DIR ||
            (entry->d_type == DT_UNKNOWN && ::lstat(path.constData(), &st) == 0 &&
             S_ISDIR(st.st_mode))) {
            below.push_back(path);
        }
    }
    ::closedir(dir);
    for (const QByteArray& path : below) {
        if (!watchTree(path)) {
            return false;
        }
    }
    return true;
}

void TreeWatch::fallBackToRoot() {
    if (m_rootOnly) {
        return;
    }
    // Set before the signal and never cleared here, so the limit is reported once and new folders
    // are no longer added.
    m_rootOnly = true;
    for (auto it = m_folders.begin(); it != m_folders.end();) {
        if (it->first == m_rootWd) {
            ++it;
        } else {
            m_inotify->removeWatch(it->first);
            it = m_folders.erase(it);
        }
    }
    emit watchLimitReached();
}

void TreeWatch::forgetTree(const QByteArray& folder) {
    // With the slash, forgetting /r/a also drops /r/a/b but leaves /r/ab alone.
    const QByteArray prefix = folder + '/';
    for (auto it = m_folders.begin(); it != m_folders.end();) {
        if (it->first != m_rootWd && (it->second == folder || it->second.startsWith(prefix))) {
            m_inotify->removeWatch(it->first);
            it = m_folders.erase(it);
        } else {
            ++it;
        }
    }
}

void TreeWatch::handle(const InotifyEvent& event) {
    // Must come before the lookup, as an overflow event belongs to no watch. Events were lost, so
    // the whole root is reported as changed.
    if (event.mask & IN_Q_OVERFLOW) {
        emit changed(m_root);
        return;
    }
    const auto found = m_folders.find(event.wd);
    if (found == m_folders.end()) {
        return;
    }
    // The kernel has ended this watch, for instance because the folder was deleted. Watches
    // removed by forgetTree() have left the map already and end at the lookup above.
    if (event.mask & IN_IGNORED) {
        if (event.wd == m_rootWd) {
            m_rootWd = -1;
        }
        m_folders.erase(found);
        return;
    }
    // Built before the map changes below, which may invalidate found.
    const QByteArray path = joined(found->second, event.name);
    if ((event.mask & IN_ISDIR) && (event.mask & IN_MOVED_FROM)) {
        // The folder's watches would go on under the old names; a move within the tree adds
        // them again under the new one.
        forgetTree(path);
    }
    if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO)) && !m_rootOnly &&
        !isSyncFolderName(event.name)) {
        // The whole subtree is walked, because a folder moved in, or filled before this event was
        // read, already has subfolders that sent no event.
        if (!watchTree(path)) {
            fallBackToRoot();
        }
    }
    emit changed(path);
}

}  // namespace fswatch
