/*
 * Records file opens through an inotify descriptor that the object owns: the constructor adds a
 * watch per folder, and openedFiles reads the queued events. Watches are not recursive, so
 * subfolders must be passed themselves.
 */
#include "support/OpenWatch.h"

#include <gtest/gtest.h>

namespace cxsync::test {

OpenWatch::OpenWatch(const std::vector<std::filesystem::path>& folders)
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(m_fd, 0);
    for (const auto& folder : folders) {
        EXPECT_GE(::inotify_add_watch(m_fd, folder.c_str(), IN_OPEN), 0) << folder;
    }
}

OpenWatch::~OpenWatch() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::vector<std::string> OpenWatch::openedFiles() const {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[8192];
    // The descriptor is non-blocking, so read fails once the queue is empty and ends the loop.
    // Reading consumes events: a second call returns only later opens.
    for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if ((event->mask & IN_ISDIR) == 0 && event->len > 0) {
                names.emplace_back(event->name);
            }
            // Events vary in size; len includes the padding after the name.
            at += sizeof(inotify_event) + event->len;
        }
    }
    return names;
}

}  // namespace cxsync::test
