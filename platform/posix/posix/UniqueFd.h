#pragma once

#include <unistd.h>

#include <utility>

namespace posix {

// Owns one file descriptor and closes it when it goes, unless it was closed or handed over.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    ~UniqueFd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    // Hands the descriptor over to the caller.
    int release() { return std::exchange(m_fd, -1); }
    // Closes it now: false when the close fails, which for a written file reports a late write
    // error.
    [[nodiscard]] bool close() { return ::close(std::exchange(m_fd, -1)) == 0; }

private:
    int m_fd;
};

}  // namespace posix
