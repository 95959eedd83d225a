#include "sync/scan/FilesystemScanTaskManager.h"

#include <fmt/format.h>

#include <set>
#include <system_error>
#include <utility>

#include "sync/CxSyncException.h"
#include "sync/journal/Journal.h"
#include "sync/util/DirectoryListing.h"

namespace cxsync {

FilesystemScanTaskManager::FilesystemScanTaskManager(cxfs::AbsolutePath root,
                                                     std::shared_ptr<journal::Journal> journal)
    : m_root(std::move(root)), m_journal(std::move(journal)) {
    const auto info = cxfs::FileInfo::fromPath(m_root);
    if (info.isSymlink() || info.isUnsupported()) {
        throw CxSyncException(
            SyncErrorType::cxSyncUnsupportedFileType,
            fmt::format("Only files and directory supported as file type. (path: '{}')", m_root));
    }
    addNextTasks(info, false);
}

void FilesystemScanTaskManager::addNextTasks(const cxfs::FileInfo& directory, bool marked) {
    if (!directory.isDirectory()) {
        return;
    }
    const auto relative = cxfs::RelativePath::create(directory.path, m_root);
    // One query per directory for its direct children only: asking for every descendant of
    // every directory would make a scan quadratic in the depth of the tree.
    std::set<cxfs::RelativePath> journalOnly;
    for (auto& record : m_journal->get_child_file_records(relative)) {
        journalOnly.insert(std::move(record.path));
    }
    // Listed before the lock is taken, so that the workers list directories in parallel.
    std::vector<std::string> names;
    try {
        names = listDirectory(directory.path, false);
    } catch (const std::system_error& e) {
        throw CxSyncException(SyncErrorType::cxSyncFailedToIterateDirectory,
                              fmt::format("Failed to iterate directory (path: '{}', error: '{}')",
                                          directory.path, e.code().message()));
    }

    std::lock_guard lock(m_mutex);
    for (const auto& name : names) {
        auto path = relative / cxfs::Filename(name);
        journalOnly.erase(path);
        m_queue.emplace_back(FilesystemScanTask{std::move(path), marked});
    }
    for (const auto& path : journalOnly) {
        m_queue.emplace_back(FilesystemScanTask{path, marked});
    }
}

std::vector<FilesystemScanTask> FilesystemScanTaskManager::tasks() {
    std::lock_guard lock(m_mutex);
    std::vector<FilesystemScanTask> result;
    if (m_runningTasks > 0) {
        --m_runningTasks;
    }
    while (!m_queue.empty() && m_runningTasks < kMaxRunningTasks) {
        auto front = m_queue.begin();
        result.push_back(std::move(*front));
        m_queue.erase(front);
        ++m_runningTasks;
    }
    return result;
}

}  // namespace cxsync
