// What programs rely on of a mounted locker whichever way the kernel caches its writes: with
// its writeback cache on and off, data reaches the cipher folder when fsync returns (and when
// sync returns, with the cache off), processes see each other's writes, sizes stay right, and
// outside changes are seen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MountHelpers.h"

namespace fs = std::filesystem;
using namespace lockerfs_test;

namespace {

constexpr off_t kCipherHeader = 18;
constexpr off_t kCipherOverhead = 32;
constexpr off_t kPlainBlock = 4096;

off_t cipherSize(off_t plain)
{
    if (plain == 0)
        return 0;
    return kCipherHeader + plain + kCipherOverhead * ((plain + kPlainBlock - 1) / kPlainBlock);
}

// The one cipher file of a locker holding one plain file.
fs::path onlyCipherFile(const fs::path& cipher)
{
    fs::path found;
    for (const auto& e : fs::directory_iterator(cipher)) {
        if (e.is_regular_file() && e.path().filename().string().rfind("_locker.", 0) != 0) {
            EXPECT_TRUE(found.empty()) << "more than one cipher file";
            found = e.path();
        }
    }
    return found;
}

void writeAll(int fd, const std::string& data)
{
    ASSERT_EQ(::write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()))
        << std::strerror(errno);
}

class CacheCoherence : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        const char* old = std::getenv(cryptfs_volume_options);
        m_saved = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv(cryptfs_volume_options, GetParam(), 1);
        m_mount = std::make_unique<ScopedMount>(m_dir / "cipher", m_dir / "mnt", randomKey());
    }
    void TearDown() override
    {
        m_mount.reset();
        if (m_saved)
            ::setenv(cryptfs_volume_options, m_saved->c_str(), 1);
        else
            ::unsetenv(cryptfs_volume_options);
    }

    std::string at(const std::string& rel) const { return *m_mount / rel; }
    fs::path cipherDir() const { return m_dir / "cipher"; }

    static constexpr const char* cryptfs_volume_options = "COFFERIX_VOLUME_OPTIONS";
    std::optional<std::string> m_saved;
    ScratchDir m_dir;
    std::unique_ptr<ScopedMount> m_mount;
};

TEST_P(CacheCoherence, FsyncAndSyncPutSmallWritesIntoTheCipherFolder)
{
    const std::string piece = pattern(10240, 1);
    const int fd = ::open(at("f").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    for (int i = 0; i < 5; ++i)
        writeAll(fd, piece);
    ASSERT_EQ(::fsync(fd), 0);
    EXPECT_EQ(fs::file_size(onlyCipherFile(cipherDir())), static_cast<uintmax_t>(cipherSize(5 * 10240)));
    writeAll(fd, piece);
    // sync's work for this one file system, without flushing every disk of the machine. With
    // the writeback cache the kernel does not wait there for the writes it has sent and not yet
    // seen answered (it asks a FUSE server no SYNCFS, the request that waits for them), so only
    // fsync keeps that promise then: the reason the volume leaves the cache off by default.
    ASSERT_EQ(::syncfs(fd), 0);
    if (std::string(GetParam()) == "nowriteback")
        EXPECT_EQ(fs::file_size(onlyCipherFile(cipherDir())), static_cast<uintmax_t>(cipherSize(6 * 10240)));
    ASSERT_EQ(::fsync(fd), 0);
    EXPECT_EQ(fs::file_size(onlyCipherFile(cipherDir())), static_cast<uintmax_t>(cipherSize(6 * 10240)));
    ASSERT_EQ(::close(fd), 0);
}

// Large streams from two programs at once: the kernel sends its cached pages in large writes
// for both files, which the volume may serve side by side; fsync still returns only once each
// cipher file is whole, and both read back as written.
TEST_P(CacheCoherence, FsyncPutsTwoLargeStreamsIntoTheCipherFolder)
{
    constexpr size_t kChunk = 1 << 20;
    constexpr int kChunks = 12;
    const std::string names[2] = {"a", "b"};
    std::string data[2];
    for (int w = 0; w < 2; ++w)
        data[w] = pattern(kChunk * kChunks, 10 + w);
    std::thread writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = std::thread([&, w] {
            const int fd = ::open(at(names[w]).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0) << std::strerror(errno);
            for (int i = 0; i < kChunks; ++i)
                writeAll(fd, data[w].substr(static_cast<size_t>(i) * kChunk, kChunk));
            ASSERT_EQ(::fsync(fd), 0) << std::strerror(errno);
            ASSERT_EQ(::close(fd), 0);
        });
    }
    for (auto& t : writers)
        t.join();
    std::vector<uintmax_t> sizes;
    for (const auto& e : fs::directory_iterator(cipherDir()))
        if (e.is_regular_file() && e.path().filename().string().rfind("_locker.", 0) != 0)
            sizes.push_back(e.file_size());
    EXPECT_EQ(sizes, std::vector<uintmax_t>(2, static_cast<uintmax_t>(cipherSize(kChunk * kChunks))));
    for (int w = 0; w < 2; ++w)
        EXPECT_TRUE(readFile(at(names[w])) == data[w]) << names[w] << " reads back differently";
}

TEST_P(CacheCoherence, CloseHandsTheDataOnForTheNextOpen)
{
    writeFile(at("f"), pattern(5000, 2));
    EXPECT_EQ(fs::file_size(onlyCipherFile(cipherDir())), static_cast<uintmax_t>(cipherSize(5000)));
}

TEST_P(CacheCoherence, TwoProcessesSeeEachOthersWrites)
{
    writeFile(at("f"), std::string(100, 'a'));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(at("f").c_str(), O_WRONLY);
        const bool ok = fd >= 0 && ::pwrite(fd, "child", 5, 50) == 5 && ::close(fd) == 0;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string want(100, 'a');
    want.replace(50, 5, "child");
    EXPECT_TRUE(readFile(at("f")) == want);
}

TEST_P(CacheCoherence, AppendsFromTwoWritersAndTruncationsKeepSizeAndTimes)
{
    const int a = ::open(at("log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int b = ::open(at("log").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    std::string want;
    for (int i = 0; i < 20; ++i) {
        const std::string piece = pattern(700 + static_cast<size_t>(i) * 13, static_cast<uint32_t>(i));
        writeAll(i % 2 ? b : a, piece);
        want += piece;
    }
    struct stat st{};
    ASSERT_EQ(::fstat(a, &st), 0);
    EXPECT_EQ(st.st_size, static_cast<off_t>(want.size()));
    EXPECT_TRUE(readFile(at("log")) == want);

    const timespec before = st.st_mtim;
    ASSERT_EQ(::ftruncate(b, 3000), 0);
    want.resize(3000);
    writeAll(a, "tail");
    want += "tail";
    ASSERT_EQ(::close(a), 0);
    ASSERT_EQ(::close(b), 0);
    ASSERT_EQ(::stat(at("log").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, static_cast<off_t>(want.size()));
    EXPECT_TRUE(st.st_mtim.tv_sec > before.tv_sec ||
                (st.st_mtim.tv_sec == before.tv_sec && st.st_mtim.tv_nsec >= before.tv_nsec));
    EXPECT_TRUE(readFile(at("log")) == want);
    EXPECT_EQ(fs::file_size(onlyCipherFile(cipherDir())), static_cast<uintmax_t>(cipherSize(3004)));
}

TEST_P(CacheCoherence, PartialLastBlockReadsBackAndTakesWritesFromAWriteOnlyHandle)
{
    std::string want = pattern(5000, 3);
    writeFile(at("f"), want);
    // Out of the page cache, so the kernel has to read the partial page to write into it.
    int fd = ::open(at("f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    ::close(fd);
    fd = ::open(at("f").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "middle", 6, 4500), 6);
    ASSERT_EQ(::close(fd), 0);
    want.replace(4500, 6, "middle");
    EXPECT_TRUE(readFile(at("f")) == want);
    fd = ::open(at("f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    ::close(fd);
    EXPECT_TRUE(readFile(at("f")) == want);
    EXPECT_EQ(sizeOf(at("f")), 5000);
}

// A cipher file replaced in place from outside is served as it now is once the volume's
// attribute timeout (1 s) has passed.
TEST_P(CacheCoherence, OutsideChangeIsSeenAfterTheAttributeTimeout)
{
    if (std::string(GetParam()) == "writeback")
        GTEST_SKIP() << "with its writeback cache the kernel keeps its own size and times of a "
                        "file it knows, so the volume offers it only where nothing else writes "
                        "the cipher folder";
    writeFile(at("f"), pattern(3000, 4));
    const fs::path cipherF = onlyCipherFile(cipherDir());
    writeFile(at("g"), pattern(9000, 5));
    fs::path cipherG;
    for (const auto& e : fs::directory_iterator(cipherDir()))
        if (e.is_regular_file() && e.path() != cipherF && e.path().filename().string().rfind("_locker.", 0) != 0)
            cipherG = e.path();
    ASSERT_FALSE(cipherG.empty());
    EXPECT_TRUE(readFile(at("f")) == pattern(3000, 4));
    // The content is bound to the file's own ID in its header, not to its name or inode.
    {
        std::ifstream in(cipherG, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream out(cipherF, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(sizeOf(at("f")), 9000);
    EXPECT_TRUE(readFile(at("f")) == pattern(9000, 5));
}

INSTANTIATE_TEST_SUITE_P(Modes, CacheCoherence, testing::Values("nowriteback", "writeback"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
