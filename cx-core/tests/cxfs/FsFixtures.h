#pragma once

#include <functional>
#include <string>

#include "cxfs/Path.h"
#include "support/TempDir.h"

namespace cxfs::testing {

// The shared temporary folder on the root disk (the tests need user extended attributes), seen
// through the path types.
class ScratchFolder {
public:
    ScratchFolder() : m_path(m_dir.path()) {}

    const AbsolutePath& path() const { return m_path; }
    AbsolutePath operator/(const char* name) const { return m_path / RelativePath(name); }

    AbsolutePath writeFile(const char* name, const std::string& content) const;
    AbsolutePath makeFolder(const char* name) const;

private:
    cxtest::TempDir m_dir;
    AbsolutePath m_path;
};

// A mount made for one test and detached when the guard ends, even when the test fails.
class ScopedMount {
public:
    // type "bind" makes a bind mount of `source`; readOnly remounts it read-only.
    ScopedMount(const std::string& source, const AbsolutePath& target, const std::string& type,
                const std::string& options = {}, bool readOnly = false);
    ~ScopedMount();
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& error() const { return m_error; }

private:
    AbsolutePath m_target;
    bool m_mounted = false;
    std::string m_error;
};

int openDescriptorCount();

// Runs `work` in a forked child as the unprivileged user nobody and returns the child's exit code
// (what `work` returns; 100 and up for a failure to switch or an escaped exception). Only for
// root; the caller skips otherwise.
int runAsNobody(const std::function<int()>& work);
inline constexpr unsigned kNobody = 65534;

// A ramfs (no user extended attributes) under the scratch folder with one file "f" in it.
class VolumeWithoutXattrs {
public:
    explicit VolumeWithoutXattrs(const ScratchFolder& scratch);
    const ScopedMount& mount() const { return m_mount; }
    AbsolutePath file() const { return m_point / Filename("f"); }

private:
    AbsolutePath m_point;
    ScopedMount m_mount;
};

}  // namespace cxfs::testing

// Skips the test when the mount could not be made (no privilege to mount here).
#define CXFS_REQUIRE_MOUNT(guard)                                       \
    do {                                                                \
        if (!(guard).mounted()) {                                       \
            GTEST_SKIP() << "cannot mount here: " << (guard).error();   \
        }                                                               \
    } while (0)
