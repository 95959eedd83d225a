/*
 * Supplies reproducible test data, whole-file reads and writes through raw system calls, and a
 * fixture that keeps one locker mounted per test. The helpers report errors as test failures
 * carrying the errno text where there is one. The fixture mounts in SetUp with a new random key,
 * and at() turns a relative name into a path inside that mount.
 */
#pragma once

// Helpers of the end-to-end tests: plain file I/O through a mounted locker.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ScopedMount.h"

namespace lockerfs_test {

// The same n and seed give the same bytes, so a test can regenerate the expected content instead
// of keeping it.
inline std::string pattern(size_t n, uint32_t seed)
{
    std::string out(n, '\0');
    std::mt19937 rng(seed);
    for (auto& c : out)
        c = static_cast<char>(rng());
    return out;
}

// A failed ASSERT leaves only this helper; the calling test goes on unless it checks for itself.
inline void writeFile(const std::string& path, const std::string& data, int flags = O_WRONLY | O_CREAT | O_TRUNC)
{
    int fd = ::open(path.c_str(), flags, 0644);
    ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
    size_t pos = 0;
    // write may accept fewer bytes than asked for, so the rest is sent from pos.
    while (pos < data.size()) {
        ssize_t n = ::write(fd, data.data() + pos, data.size() - pos);
        ASSERT_GT(n, 0) << std::strerror(errno);
        pos += static_cast<size_t>(n);
    }
    ASSERT_EQ(::close(fd), 0);
}

// Uses EXPECT because ASSERT needs a void function. When open fails, the failure is recorded and
// the result is empty.
inline std::string readFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0) << path << ": " << std::strerror(errno);
    std::string out;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof(buf))) > 0)
        out.append(buf, static_cast<size_t>(n));
    EXPECT_EQ(n, 0) << std::strerror(errno);
    ::close(fd);
    return out;
}

inline off_t sizeOf(const std::string& path)
{
    struct stat st{};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_size;
}

class MountedLocker : public testing::Test {
protected:
    void SetUp() override
    {
        m_mount = std::make_unique<ScopedMount>(m_dir / "cipher", m_dir / "mnt", lockerfs_test::randomKey());
    }
    // Ends the mount before m_dir is destroyed and its folder removed.
    void TearDown() override { m_mount.reset(); }

    std::string at(const std::string& rel) const { return *m_mount / rel; }

    ScratchDir m_dir;
    std::unique_ptr<ScopedMount> m_mount;
};

}  // namespace lockerfs_test
