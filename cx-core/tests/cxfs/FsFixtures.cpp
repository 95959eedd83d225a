/*
 * Implements the helpers that set up real entries, mounts and an unprivileged child process for
 * the filesystem tests. Failures to mount are kept as text in the guard instead of being thrown,
 * so that a test can skip itself with the reason.
 */
#include "FsFixtures.h"

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace cxfs::testing {

AbsolutePath ScratchFolder::writeFile(const char* name, const std::string& content) const {
    const auto path = *this / name;
    cxtest::writeFile(path.native(), content);
    return path;
}

AbsolutePath ScratchFolder::makeFolder(const char* name) const {
    const auto path = *this / name;
    std::filesystem::create_directories(path.native());
    return path;
}

ScopedMount::ScopedMount(const std::string& source, const AbsolutePath& target,
                         const std::string& type, const std::string& options, bool readOnly)
    : m_target(target) {
    // The mount point must exist before mounting; the folder stays when the mount is detached.
    std::filesystem::create_directories(target.native());
    int rc;
    if (type == "bind") {
        rc = ::mount(source.c_str(), target.native().c_str(), nullptr, MS_BIND, nullptr);
        // Linux ignores the read-only flag when a bind mount is made, so it takes a second call.
        // Setting m_mounted in between lets a failed remount detach the mount below.
        if (rc == 0 && readOnly) {
            m_mounted = true;
            rc = ::mount(nullptr, target.native().c_str(), nullptr,
                         MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
        }
    } else {
        rc = ::mount(source.c_str(), target.native().c_str(), type.c_str(),
                     readOnly ? MS_RDONLY : 0, options.empty() ? nullptr : options.c_str());
    }
    if (rc == 0) {
        m_mounted = true;
    } else {
        // Read before umount2, which may overwrite errno.
        m_error = std::strerror(errno);
        if (m_mounted) {
            ::umount2(m_target.native().c_str(), MNT_DETACH);
            m_mounted = false;
        }
    }
}

ScopedMount::~ScopedMount() {
    if (m_mounted) {
        ::umount2(m_target.native().c_str(), MNT_DETACH);
    }
}

int runAsNobody(const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: after setuid the process no longer has the right to change it.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(100);
        }
        // The child leaves through _exit on every path, so it never returns into the test run
        // copied by fork or deletes the parent's folders.
        try {
            ::_exit(work());
        } catch (...) {
            ::_exit(101);
        }
    }
    int status = 0;
    // Covers a failed fork, a failed wait and a child ended by a signal; -1 cannot be an exit
    // code.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

VolumeWithoutXattrs::VolumeWithoutXattrs(const ScratchFolder& scratch)
    : m_point(scratch / "ramfs"), m_mount("cxfs-test", m_point, "ramfs") {
    if (m_mount.mounted()) {
        cxtest::writeFile(file().native(), "x");
    }
}

// The iterator holds a descriptor of its own while it reads the folder, and that one is counted
// too. The number is therefore meant for comparing two calls.
int openDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

}  // namespace cxfs::testing
