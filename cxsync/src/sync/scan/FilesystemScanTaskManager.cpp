#include "sync/scan/FilesystemScanTaskManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <system_error>
#include <utility>

#include "async/Scheduler.h"
#include "sync/CxSyncException.h"
#include "sync/journal/Journal.h"
#include "sync/util/DirectoryListing.h"

namespace cxsync {

namespace {

// Left empty when the entry cannot be read: the per-entry step reads it again and meets (and
// reports) the failure itself.
std::optional<cxfs::FileInfo> readListedEntry(const cxfs::AbsolutePath& root,
                                              const cxfs::RelativePath& path) noexcept {
    try {
        return cxfs::FileInfo::fromPathUnopened(root / path);
    } catch (...) {
        return std::nullopt;
    }
}

// Each read waits a round trip to the file system's server, so a folder's entries are read a
// few at a time. Helpers that start after the reads are claimed find nothing left to do.
constexpr std::size_t kReadHelpers = 3;
constexpr std::size_t kEntriesPerHelper = 8;

struct ListedReads {
    ListedReads(const cxfs::AbsolutePath& root, std::vector<FilesystemScanTask>& tasks)
        : root(root), tasks(tasks), count(tasks.size()) {}

    // Reads entries until none is left to claim.
    void readClaimed() noexcept {
        for (auto at = next.fetch_add(1); at < count; at = next.fetch_add(1)) {
            tasks[at].info = readListedEntry(root, tasks[at].path);
            if (done.fetch_add(1) + 1 == count) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    }

    const cxfs::AbsolutePath& root;
    std::vector<FilesystemScanTask>& tasks;
    const std::size_t count;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;
};

// Reads the tasks' entries, on the calling pool worker and on helpers of its pool.
// The caller takes part and then waits only for reads under way, never runs other jobs: it may
// hold a lock that those jobs take. A helper touches the tasks only for a read it claimed, and
// the caller returns once every read is done.
void readListedEntries(const cxfs::AbsolutePath& root, std::vector<FilesystemScanTask>& tasks) {
    auto reads = std::make_shared<ListedReads>(root, tasks);
    if (auto* pool = async::current_threadpool()) {
        const auto helpers = std::min(kReadHelpers, reads->count / kEntriesPerHelper);
        try {
            for (std::size_t i = 0; i < helpers; ++i) {
                pool->schedule([reads] { reads->readClaimed(); });
            }
        } catch (const std::exception&) {
            // A pool that takes no more jobs leaves the reads to the caller.
        }
    }
    reads->readClaimed();
    std::unique_lock lock(reads->mutex);
    reads->finished.wait(lock, [&] { return reads->done.load() == reads->count; });
}

}  // namespace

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
        FilesystemScanTask task{relative / cxfs::Filename(name), marked, true, true};
        if (auto found = records.find(task.path); found != records.end()) {
            task.record = std::move(found->second);
            records.erase(found);
        }
        tasks.push_back(std::move(task));
    }
    readListedEntries(m_root, tasks);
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
