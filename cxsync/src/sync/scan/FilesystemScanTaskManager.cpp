#include "sync/scan/FilesystemScanTaskManager.h"

#include <fmt/format.h>

#include <map>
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
    // every directory would make a scan quadratic in the depth of the tree, and one query per
    // entry costs more than the entry's own look at the disk.
    std::map<cxfs::RelativePath, journal::FileRecord> records;
    for (auto& record : m_journal->get_child_file_records(relative)) {
        auto path = record.path;
        records.emplace(std::move(path), std::move(record));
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

    std::vector<FilesystemScanTask> tasks;
    tasks.reserve(names.size() + records.size());
    for (const auto& name : names) {
        FilesystemScanTask task{relative / cxfs::Filename(name), marked, true, true, std::nullopt};
        if (auto found = records.find(task.path); found != records.end()) {
            task.record = std::move(found->second);
            records.erase(found);
        }
        tasks.push_back(std::move(task));
    }
    for (auto& [path, record] : records) {
        tasks.push_back(FilesystemScanTask{path, marked, false, true, std::move(record)});
    }
    std::lock_guard lock(m_mutex);
    for (auto& task : tasks) {
        m_queue.emplace_back(std::move(task));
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
