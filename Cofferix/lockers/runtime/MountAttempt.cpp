/*
 * Handles the folder a volume is mounted on and the single ending of a mount attempt. make() opens
 * the root and creates the folder below it; seal() and remove() then work through the descriptors
 * it kept, and do nothing harmful when there are none. Every exit that gives the folder up goes
 * through close(), which resets both descriptors to -1.
 */
#include "lockers/runtime/MountAttempt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace cofferix {

MountPointFolder::~MountPointFolder() {
    close();
}

void MountPointFolder::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_rootFd >= 0) {
        ::close(m_rootFd);
        m_rootFd = -1;
    }
}

int MountPointFolder::make(const std::string& root, const std::string& name) {
    close();
    m_rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_rootFd < 0) {
        return errno;
    }
    if (::mkdirat(m_rootFd, name.c_str(), 0700) != 0) {
        // Saved first, because the close() below can overwrite errno.
        const int error = errno;
        close();
        return error;
    }
    m_fd = ::openat(m_rootFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0) {
        const int error = errno;
        (void)::unlinkat(m_rootFd, name.c_str(), AT_REMOVEDIR);
        close();
        return error;
    }
    m_name = name;
    m_path = root + "/" + name;
    return 0;
}

void MountPointFolder::seal() const {
    if (m_fd >= 0) {
        (void)::fchmod(m_fd, 0500);
    }
}

bool MountPointFolder::remove(std::string& why, std::chrono::milliseconds busyWait) {
    if (m_rootFd < 0) {
        return true;
    }
    const auto until = std::chrono::steady_clock::now() + busyWait;
    for (;;) {
        if (::unlinkat(m_rootFd, m_name.c_str(), AT_REMOVEDIR) == 0) {
            close();
            return true;
        }
        // Only EBUSY is tried again, every 20 ms until the deadline; ENOTEMPTY, for example, ends
        // the loop at once.
        if (errno != EBUSY || std::chrono::steady_clock::now() >= until) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    why = std::strerror(errno);
    // Never emptied: what lies there was written past the volume.
    seal();
    close();
    return false;
}

void MountAttempt::end(const rx::Error& error) {
    if (ended) {
        return;
    }
    // Set before the completion runs, so a completion that calls end() again returns at the check
    // above.
    ended = true;
    if (completion) {
        completion(error);
    }
}

}  // namespace cofferix
