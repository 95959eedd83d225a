#include "internal/fusefrontend/LateClose.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "async/Scheduler.h"

namespace cryptfs::fusefrontend {

namespace sc = syscallcompat;

LateClose::LateClose() = default;

LateClose::~LateClose() {
    Drain();
    m_closer.reset();
}

sc::UniqueFd LateClose::Hold(int dirfd, const std::string& name) {
    struct stat st {};
    if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_nlink != 1 || st.st_blocks == 0 || st.st_size > kMaxSize) {
        return {};
    }
    // O_PATH reads nothing and needs no right on the file: it only keeps the inode.
    return sc::UniqueFd(::openat(dirfd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

void LateClose::Close(sc::UniqueFd fd) {
    if (!fd.valid()) {
        return;
    }
    std::unique_lock lock(m_mutex);
    if (m_pending >= kMaxPending) {
        lock.unlock();
        fd.reset();
        return;
    }
    try {
        if (!m_closer) {
            m_closer = std::make_unique<async::threadpool_scheduler>(1);
        }
        const int raw = fd.get();
        m_closer->schedule([this, raw] {
            ::close(raw);
            closed();
        });
        fd.release();
        ++m_pending;
    } catch (...) {
        // No helper (no thread, no memory): the caller frees the file itself, as without one.
        lock.unlock();
        fd.reset();
    }
}

void LateClose::closed() {
    std::lock_guard lock(m_mutex);
    if (--m_pending == 0) {
        m_idle.notify_all();
    }
}

void LateClose::Drain() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending == 0; });
}

}  // namespace cryptfs::fusefrontend
