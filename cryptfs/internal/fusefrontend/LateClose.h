#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "internal/syscallcompat/UniqueFd.h"

namespace async {
class threadpool_scheduler;
}

namespace cryptfs::fusefrontend {

// Lets the removal of a small file or of a folder be answered before the cipher folder's file
// system frees its blocks. That happens when the inode goes, and on a disk that discards
// synchronously it costs more than all the rest of the removal. A descriptor taken before the
// removal holds the inode; a helper thread closes it afterwards. At most kMaxPending wait, so
// that the space still to be freed stays small; past that the caller closes its own.
// Thread-safe.
class LateClose {
public:
    static constexpr size_t kMaxPending = 64;
    // Larger files are freed at once: deferring them would keep much space from the disk.
    static constexpr off_t kMaxSize = off_t{1} << 20;

    LateClose();
    LateClose(const LateClose&) = delete;
    LateClose& operator=(const LateClose&) = delete;
    // Waits for every pending close.
    ~LateClose();

    // A descriptor holding the inode of `name` in `dirfd` when unlinking that name will free
    // blocks: a regular file with one link and content up to kMaxSize. Invalid otherwise.
    [[nodiscard]] static syscallcompat::UniqueFd Hold(int dirfd, const std::string& name);
    // Closes `fd` on the helper, or here when kMaxPending wait already.
    void Close(syscallcompat::UniqueFd fd);
    // Returns once every descriptor given to Close before has been closed.
    void Drain();

private:
    void closed();

    std::mutex m_mutex;
    std::condition_variable m_idle;
    size_t m_pending = 0;
    std::unique_ptr<async::threadpool_scheduler> m_closer;  // made on first use
};

}  // namespace cryptfs::fusefrontend
