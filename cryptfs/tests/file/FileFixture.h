/*
 * Sets up a locker for each test and wraps its file handles in helpers, so that tests can compare
 * plain content with a copy in memory and also look at the cipher file underneath. Handles come
 * from the locker's file system, which is given File::NewFile to build them; the read and write
 * helpers work on such a handle, while the size and header helpers go straight to the stored file.
 */
#pragma once

// A locker whose files are opened through the encrypted file handle, without a mount.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FrontendFixture.h"
#include "internal/fusefrontend/File.h"

namespace file_test {

using cryptfs::fusefrontend::File;
using cryptfs::testing::Locker;
using cryptfs::testing::TestContext;

constexpr uint64_t kBS = 4096;
constexpr uint64_t kCBS = 4128;

// Cipher size of a plain size.
inline uint64_t cipherSize(uint64_t plain)
{
    // The division rounds up to whole blocks: 4096 bytes are one block and give 4096 + 18 + 32 =
    // 4146, 4097 bytes are two and give 4179. Zero is handled apart, since an empty file has no
    // header and plain - 1 would wrap.
    return plain == 0 ? 0 : plain + 18 + 32 * ((plain - 1) / kBS + 1);
}

// The same seed gives the same bytes again, so a test can rebuild expected content instead of
// keeping it.
inline std::vector<std::byte> pattern(size_t n, uint32_t seed)
{
    std::vector<std::byte> out(n);
    std::mt19937 rng(seed);
    for (auto& b : out)
        b = static_cast<std::byte>(rng());
    return out;
}

class FileHandle : public testing::Test {
protected:
    FileHandle() : m_locker(File::NewFile) {}

    std::shared_ptr<nodefs::File> create(const std::string& name)
    {
        std::shared_ptr<nodefs::File> f;
        EXPECT_EQ(m_locker.fs().Create(name, O_RDWR, 0644, f, m_ctx), fuse::OK);
        return f;
    }

    std::shared_ptr<nodefs::File> open(const std::string& name, uint32_t flags = O_RDWR)
    {
        std::shared_ptr<nodefs::File> f;
        EXPECT_EQ(m_locker.fs().Open(name, flags, f, m_ctx), fuse::OK);
        return f;
    }

    // Writes in kernel-sized pieces.
    static void writeAll(nodefs::File& f, const std::vector<std::byte>& data, uint64_t off = 0)
    {
        // Empty data makes no request at all, so the file stays without a header.
        for (size_t pos = 0; pos < data.size();) {
            size_t n = std::min<size_t>(131072, data.size() - pos);
            uint32_t written = 0;
            // ASSERT_EQ returns from this helper only; the calling test goes on after a failure.
            ASSERT_EQ(f.Write(std::span(data).subspan(pos, n), static_cast<int64_t>(off + pos), written),
                      fuse::OK);
            ASSERT_EQ(written, n);
            pos += n;
        }
    }

    static std::vector<std::byte> read(nodefs::File& f, uint64_t off, size_t len,
                                       fuse::Status expected = fuse::OK)
    {
        std::vector<std::byte> buf(len);
        fuse::ReadResult rr;
        EXPECT_EQ(f.Read(buf, static_cast<int64_t>(off), rr), expected);
        if (!rr.HasValue())
            return {};
        // The content is taken from the result, since buf has the length that was asked for, not
        // the length that was read.
        auto [bytes, st] = rr.Bytes(buf);
        EXPECT_EQ(st, fuse::OK);
        return {bytes.begin(), bytes.end()};
    }

    static std::vector<std::byte> readAll(nodefs::File& f, uint64_t size)
    {
        std::vector<std::byte> out;
        // The bound is size + 1 so that a file longer than expected shows: once size bytes are in,
        // one more read is made, and surplus bytes would spoil the caller's comparison.
        for (uint64_t pos = 0; pos < size + 1;) {
            auto piece = read(f, pos, 131072);
            if (piece.empty())
                break;
            out.insert(out.end(), piece.begin(), piece.end());
            pos += piece.size();
        }
        return out;
    }

    uint64_t cipherFileSize(const std::string& name)
    {
        struct stat st{};
        EXPECT_EQ(::stat(m_locker.cipherAbs(name).c_str(), &st), 0);
        return static_cast<uint64_t>(st.st_size);
    }

    std::vector<uint8_t> header(const std::string& name)
    {
        std::vector<uint8_t> h(18);
        // The leading :: is needed because open names the member function above in this class.
        int fd = ::open(m_locker.cipherAbs(name).c_str(), O_RDONLY);
        EXPECT_EQ(::pread(fd, h.data(), h.size(), 0), 18);
        ::close(fd);
        return h;
    }

    Locker m_locker;
    fuse::Context m_ctx = TestContext();
};

}  // namespace file_test
