#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "cxfs/FileInfo.h"
#include "cxfs/Path.h"
#include "cxutil/SparseQueue.h"
#include "sync/journal/Records.h"

namespace cxsync {

namespace journal {
class Journal;
}

// One entry to scan, relative to the locker folder. `marked` is the caller's: copied from a
// directory's task to its children's, with no meaning here.
struct FilesystemScanTask {
    cxfs::RelativePath path;
    bool marked = false;
    // Filled by the manager: the name came from its folder's listing (so it is the name as
    // stored), and the journal's record of the path was read with its siblings' (`record` empty
    // when the journal has none). A task made elsewhere has neither.
    bool listed = false;
    bool recordRead = false;
    std::optional<journal::FileRecord> record;
    // A listed entry as read right after its folder's listing (empty when that read failed or
    // the entry was not listed): the per-entry step decides from it instead of reading again.
    std::optional<cxfs::FileInfo> info;
};

// The work list of one local scan: the entries of each directory (and the journal's children of
// it that the disk no longer has, after them) in the order queued, handed out so that at most
// kMaxRunningTasks are in flight.
//
// Calling order: tasks() once to start, then for each handed-out task addNextTasks() for a
// directory to descend into, followed by exactly one tasks() that counts the task finished.
// The scan is over when tasks() returned nothing and none is in flight.
//
// Thread safety: addNextTasks() and tasks() may be called from many threads at once. Called on
// a pool's worker, addNextTasks() has jobs of that pool read some of the entries and waits for
// them without running other jobs, so the caller may hold a lock that other jobs take.
class FilesystemScanTaskManager {
public:
    static constexpr std::uint64_t kMaxRunningTasks = 8;

    // Queues the folder's entries. Throws CxSyncException 21 when the folder is a symbolic link
    // or of an unsupported type, 20 when it cannot be listed, the cxfs error when it cannot be
    // read, and the journal's error.
    FilesystemScanTaskManager(cxfs::AbsolutePath root, std::shared_ptr<journal::Journal> journal);
    FilesystemScanTaskManager(const FilesystemScanTaskManager&) = delete;
    FilesystemScanTaskManager& operator=(const FilesystemScanTaskManager&) = delete;

    // Queues one task per entry of the directory and, after them in path order, one per journal
    // record of a direct child that has no entry; nothing for a non-directory. Every task
    // carries its journal record, read for the whole directory in one query, and a listed one
    // its entry's file information, read while the listing is fresh in the kernel's caches
    // (on a FUSE volume a look later, after the entry cache timed out, costs one more request).
    // Throws
    // CxSyncException 20 when the directory cannot be listed (nothing of it is queued), and the
    // journal's error.
    void addNextTasks(const cxfs::FileInfo& directory, bool marked);
    // Counts one task finished and hands out the next ones.
    std::vector<FilesystemScanTask> tasks();

    const cxfs::AbsolutePath& root() const noexcept { return m_root; }

private:
    cxfs::AbsolutePath m_root;
    std::shared_ptr<journal::Journal> m_journal;
    std::mutex m_mutex;
    std::uint64_t m_runningTasks = 1;  // the root's listing, done by the constructor
    cxutil::SparseQueue<FilesystemScanTask> m_queue;
};

}  // namespace cxsync
