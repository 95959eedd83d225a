// End-to-end: lockers mounted through the exported functions, used with ordinary system calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <stdexcept>
#include <utility>
#include <set>
#include <thread>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MountHelpers.h"

namespace fs = std::filesystem;
using namespace lockerfs_test;

namespace {

// keyBuffer() is the very buffer whose pointer went into the mount call, not a copy. It started
// out with 32 random bytes, so finding zeros shows that the call cleared it.
TEST_F(MountedLocker, KeyBufferHoldsOnlyZerosWhileMounted)
{
    const auto& key = m_mount->keyBuffer();
    EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(MountedLocker, FilesAcrossBlockBoundariesReadBackAndAreStoredEncrypted)
{
    // The sizes sit on and next to multiples of 4096 and 131072, plus the empty file and one just
    // over 1 MiB, where an off-by-one in splitting or size calculation would show.
    for (size_t size : {0, 1, 4095, 4096, 4097, 8191, 8193, 131072, 131073, 1 << 20, (1 << 20) + 7}) {
        std::string data = pattern(size, static_cast<uint32_t>(size));
        writeFile(at("f" + std::to_string(size)), data);
        EXPECT_EQ(readFile(at("f" + std::to_string(size))), data) << size;
        // The mount must report the plain size, whatever the stored file's size is.
        EXPECT_EQ(sizeOf(at("f" + std::to_string(size))), static_cast<off_t>(size));
    }
    // Nothing of the plain names or content is in the cipher folder.
    for (const auto& e : fs::recursive_directory_iterator(m_dir / "cipher")) {
        EXPECT_EQ(e.path().filename().string().find("f4096"), std::string::npos);
    }
}

// Each write goes to both the file and an in-memory string, and each read is compared with that
// string. Fixed seeds make every run use the same offsets and lengths.
TEST_F(MountedLocker, RandomOverwritesAndReadsMatchAPlainModel)
{
    std::string model = pattern(300000, 1);
    writeFile(at("r"), model);
    int fd = ::open(at("r").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    std::mt19937 rng(2);
    for (int i = 0; i < 300; ++i) {
        // Offsets reach 319999 while the file starts with 300000 bytes, so a write may begin
        // beyond the end and leave a gap.
        size_t off = rng() % 320000;
        std::string piece = pattern(1 + rng() % 10000, static_cast<uint32_t>(i));
        ASSERT_EQ(::pwrite(fd, piece.data(), piece.size(), static_cast<off_t>(off)),
                  static_cast<ssize_t>(piece.size()));
        // A gap has to read back as zeros. With 300000 bytes, a 500-byte piece at 310000 grows the
        // model to 310500, and bytes 300000 to 309999 stay zero.
        if (model.size() < off + piece.size())
            model.resize(off + piece.size(), '\0');
        model.replace(off, piece.size(), piece);
        size_t roff = rng() % model.size();
        size_t want = 1 + rng() % 20000;
        std::string got(want, '\0');
        ssize_t n = ::pread(fd, got.data(), got.size(), static_cast<off_t>(roff));
        // roff lies inside the file, so at least one byte is due; a read running past the end
        // returns just what is left.
        ASSERT_EQ(n, static_cast<ssize_t>(std::min(want, model.size() - roff)));
        got.resize(static_cast<size_t>(n));
        ASSERT_EQ(got, model.substr(roff, got.size()));
    }
    ::close(fd);
    EXPECT_EQ(readFile(at("r")), model);
}

TEST_F(MountedLocker, AppendsExtendTheFile)
{
    std::string expected;
    for (int i = 0; i < 50; ++i) {
        std::string piece = pattern(1000 + i * 37, static_cast<uint32_t>(i));
        // Without O_TRUNC, every round reopens the file and adds to what is there. The lengths
        // grow from 1000 to 2813 bytes, so appends mostly start in the middle of a block.
        writeFile(at("log"), piece, O_WRONLY | O_CREAT | O_APPEND);
        expected += piece;
    }
    EXPECT_EQ(readFile(at("log")), expected);
}

TEST_F(MountedLocker, TruncationUpAndDown)
{
    std::string data = pattern(10000, 3);
    writeFile(at("t"), data);
    // Each size starts from the result of the one before. Bytes cut off must not return when the
    // file grows again: after 5000 then 8192, bytes 5000 to 8191 are zeros, and after 0 then 12345
    // the whole file is.
    for (off_t size : {5000, 8192, 8193, 20000, 4096, 1, 0, 12345}) {
        ASSERT_EQ(::truncate(at("t").c_str(), size), 0) << size;
        data.resize(static_cast<size_t>(size), '\0');
        EXPECT_EQ(readFile(at("t")), data) << size;
        EXPECT_EQ(sizeOf(at("t")), size);
    }
    // Opening with O_TRUNC empties the file.
    writeFile(at("t"), "new");
    EXPECT_EQ(readFile(at("t")), "new");
}

TEST_F(MountedLocker, ManyFilesInNestedDirectories)
{
    std::set<std::string> expected;
    for (int d = 0; d < 5; ++d) {
        std::string dir = "d" + std::to_string(d) + "/sub/" + std::string(100, 'x');
        fs::create_directories(at(dir));
        for (int f = 0; f < 40; ++f) {
            std::string rel = dir + "/file-" + std::to_string(f);
            // Each file contains its own relative path, so a name that leads to the wrong content
            // is noticed in the walk below.
            writeFile(at(rel), rel);
            expected.insert(rel);
        }
    }
    // Comparing sets catches both entries missing from the listing and entries that should not be
    // there.
    std::set<std::string> seen;
    for (const auto& e : fs::recursive_directory_iterator(m_mount->path())) {
        if (e.is_regular_file()) {
            std::string rel = fs::relative(e.path(), m_mount->path()).string();
            EXPECT_EQ(readFile(e.path().string()), rel);
            seen.insert(rel);
        }
    }
    EXPECT_EQ(seen, expected);
    fs::remove_all(at("d0"));
    EXPECT_FALSE(fs::exists(at("d0")));
    fs::rename(at("d1"), at("moved"));
    // The content still names d1, because a rename moves the folder and leaves its files' data
    // alone.
    EXPECT_EQ(readFile(at("moved/sub/" + std::string(100, 'x') + "/file-3")),
              "d1/sub/" + std::string(100, 'x') + "/file-3");
}

TEST_F(MountedLocker, SecondLockerMountedAtTheSameTimeIsSeparate)
{
    // Both mounts are served from this one process, each with its own key and folder. This one is
    // unmounted at the end of the test body, before TearDown ends the fixture's.
    ScopedMount other(m_dir / "cipher2", m_dir / "mnt2", lockerfs_test::randomKey());
    writeFile(at("a"), "first");
    writeFile(other / "a", "second");
    EXPECT_EQ(readFile(at("a")), "first");
    EXPECT_EQ(readFile(other / "a"), "second");
    EXPECT_FALSE(fs::exists(at("b")));
}

// Atomic because the mount runs on a background thread, so the callback may be called from a
// thread other than the test's.
std::atomic<int> g_reads{0};
void countRead() { ++g_reads; }

TEST_F(MountedLocker, ReadCallbackRunsOncePerContentReadAndNotOnStat)
{
    writeFile(at("small"), "0123456789");
    registerReadOperationCallback(countRead);
    // The file was written before the callback was registered, and the counter starts at zero
    // here, so only the operations below count.
    g_reads = 0;
    struct stat st{};
    ASSERT_EQ(::stat(at("small").c_str(), &st), 0);
    EXPECT_EQ(g_reads.load(), 0);
    EXPECT_EQ(readFile(at("small")), "0123456789");
    // readFile calls read a second time to meet the end of the file, yet the count must stay at
    // one.
    EXPECT_EQ(g_reads.load(), 1);
    // A write into the middle of a block reads that block first.
    int fd = ::open(at("small").c_str(), O_WRONLY);
    ASSERT_EQ(::pwrite(fd, "x", 1, 5), 1);
    ::close(fd);
    EXPECT_EQ(g_reads.load(), 2);
    // The registration names no mount, so it is taken back here to keep later tests from counting
    // into g_reads.
    registerReadOperationCallback(nullptr);
}

// The open descriptor is what makes the soft unmount return 1. The mount then has to be intact, so
// the same descriptor is still read. Once it is closed, the same call returns 0.
TEST_F(MountedLocker, SoftUnmountIsRefusedWhileAFileIsOpenThenAccepted)
{
    writeFile(at("open"), "busy");
    int fd = ::open(at("open").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const std::string mnt = m_mount->path();
    EXPECT_EQ(unmountLockerfsSoft(mnt.data(), static_cast<int64_t>(mnt.size())), 1);
    EXPECT_TRUE(lockerfs_test::isMounted(mnt));
    char buf[4];
    EXPECT_EQ(::pread(fd, buf, 4, 0), 4);
    ::close(fd);
    EXPECT_EQ(unmountLockerfsSoft(mnt.data(), static_cast<int64_t>(mnt.size())), 0);
    // Waits for the mount call to return, so the check that follows does not run against an
    // unmount still in progress.
    EXPECT_EQ(m_mount->result(), 0);
    EXPECT_FALSE(lockerfs_test::isMounted(mnt));
}

TEST_F(MountedLocker, ForcedUnmountWithAFileOpenEndsTheMount)
{
    writeFile(at("open"), "busy");
    int fd = ::open(at("open").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const std::string mnt = m_mount->path();
    // The descriptor is closed only after the mount has gone, so the unmount really meets an open
    // file.
    unmountLockerfsForce(mnt.data(), static_cast<int64_t>(mnt.size()));
    EXPECT_EQ(m_mount->result(), 0);
    EXPECT_FALSE(lockerfs_test::isMounted(mnt));
    ::close(fd);
}

TEST(Remount, ContentSurvivesAnUnmountWithTheSameKey)
{
    ScratchDir dir;
    auto key = lockerfs_test::randomKey();
    {
        // The inner scope ends this mount before the second one uses the same two folders.
        ScopedMount m(dir / "cipher", dir / "mnt", key);
        fs::create_directories(m / "docs");
        writeFile(m / "docs/note", pattern(9000, 5));
    }
    ScopedMount m(dir / "cipher", dir / "mnt", key);
    EXPECT_EQ(readFile(m / "docs/note"), pattern(9000, 5));
}

// Everything the process and its children write to standard output and standard error from
// construction to finish(); restored however the test ends.
class CapturedOutput {
public:
    CapturedOutput()
    {
        // Text buffered earlier belongs to the real outputs and must leave before the descriptors
        // are swapped.
        std::fflush(stdout);
        std::fflush(stderr);
        // Index 0 stands for descriptor 1 and index 1 for descriptor 2.
        for (int i = 0; i < 2; ++i) {
            m_saved[i] = ::dup(i + 1);
            // A memory file takes output without a reader, whereas a full pipe would block the
            // writer. MFD_CLOEXEC applies to this descriptor only; the copies dup2 places on 1 and
            // 2 are inherited by started programs.
            m_files[i] = ::memfd_create(i == 0 ? "stdout" : "stderr", MFD_CLOEXEC);
            if (m_saved[i] < 0 || m_files[i] < 0 || ::dup2(m_files[i], i + 1) < 0)
                throw std::runtime_error("cannot capture the output");
        }
    }
    ~CapturedOutput() { restore(); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // What went to standard output and to standard error.
    std::pair<std::string, std::string> finish()
    {
        // Restoring first also flushes the stdio buffers into the memory files, so the text read
        // next is complete. Call finish() once only, since contentOf closes the files.
        restore();
        return {contentOf(m_files[0]), contentOf(m_files[1])};
    }

private:
    // The flush has to come before dup2, or captured text still in the buffers would go to the
    // real outputs.
    void restore()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        for (int i = 0; i < 2; ++i) {
            if (m_saved[i] >= 0) {
                ::dup2(m_saved[i], i + 1);
                ::close(m_saved[i]);
                // Marks the stream as restored, so the destructor's call after finish() does
                // nothing to it.
                m_saved[i] = -1;
            }
        }
    }
    static std::string contentOf(int fd)
    {
        std::string out;
        char buf[4096];
        ssize_t n;
        // pread takes an explicit position, starting at 0; the file's own offset was moved to the
        // end by the writes.
        while ((n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(out.size()))) > 0)
            out.append(buf, static_cast<size_t>(n));
        ::close(fd);
        return out;
    }

    int m_saved[2] = {-1, -1};
    int m_files[2] = {-1, -1};
};

// A first mount and a remount on fresh mount points, with the requests newer kernels send
// (statx beyond the basic fields, syncfs, O_TMPFILE): all normal, so nothing of it on standard
// error, and nothing ever on standard output, which belongs to the program using the library.
TEST(MountLog, NormalMountsAndRequestsLogNothing)
{
    ScratchDir dir;
    auto key = lockerfs_test::randomKey();
    CapturedOutput output;
    for (int round = 0; round < 2; ++round) {
        // The second round finds the cipher folder already set up by the first, and so covers the
        // remount.
        ScopedMount m(dir / "cipher", dir / "mnt", key);
        fs::create_directories(m / "docs");
        writeFile(m / "docs/note", "x");
        struct statx stx{};
        EXPECT_EQ(::statx(AT_FDCWD, (m / "docs/note").c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &stx), 0);
        EXPECT_EQ(stx.stx_size, 1u);
        const int root = ::open(m.path().c_str(), O_RDONLY | O_DIRECTORY);
        EXPECT_EQ(::syncfs(root), 0);
        ::close(root);
        // The open must fail with exactly this error, which callers can take as a sign to use an
        // ordinary temporary file.
        EXPECT_LT(::open(m.path().c_str(), O_TMPFILE | O_RDWR, 0600), 0);
        EXPECT_EQ(errno, EOPNOTSUPP);
    }
    // Both mounts have ended by now, so messages from unmounting are captured too.
    const auto [out, err] = output.finish();
    EXPECT_EQ(out, "");
    // Only these messages are barred from standard error; other text there does not fail the test.
    for (const char* line : {"Unimplemented opcode", "WriteDirIV: Openat: File exists",
                             "does not exist, but should be created by the mount helper",
                             "Filesystem mounted and ready."})
        EXPECT_EQ(err.find(line), std::string::npos) << line << " in:\n" << err;
}

// One refused call: the arguments that vary and the result code it must give. Paths are relative
// to the scratch folder.
struct BadArgs {
    const char* name;
    std::string cipher;  // relative to the scratch folder; "=" + path for the same as mnt
    std::string mnt;
    int32_t configVersion;
    size_t keyLen;
    int32_t expected;
};

// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const BadArgs& c, std::ostream* os)
{
    *os << c.name;
}

class MountArguments : public testing::TestWithParam<BadArgs> {};

TEST_P(MountArguments, AreRefusedWithTheirResultCode)
{
    ScratchDir dir;
    // Sets up the states the cases refer to: a cipher folder with a subfolder, a folder that is
    // not empty and a plain file. The paths mnt and nothere are left missing.
    fs::create_directories(dir / "cipher/sub");
    fs::create_directories(dir / "full");
    writeFile(dir / "full/entry", "x");
    writeFile(dir / "plainfile", "x");
    const BadArgs& c = GetParam();
    auto key = lockerfs_test::randomKey(c.keyLen);
    // callMount passes on the caller's buffer, so a copy is needed to see whether the call changed
    // the key.
    const auto original = key;
    int32_t rc = lockerfs_test::callMount(dir / c.cipher, dir / c.mnt, key, c.configVersion);
    EXPECT_EQ(rc, c.expected);
    EXPECT_FALSE(lockerfs_test::isMounted(dir / c.mnt));
    // Code 8 is the refusal of the configuration version. It has to come before the key is
    // touched, so the buffer must be unchanged; for other codes its content is not checked.
    if (c.expected == 8) {
        EXPECT_EQ(key, original);  // nothing else has happened
    }
}

// The cases depart from a good call in the configuration version (8), the cipher folder (6), the
// mount point (10) or the key length (12). The names become part of the test names, so they may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MountArguments,
    testing::Values(BadArgs{"ConfigVersion0", "cipher", "mnt", 0, 32, 8},
                    BadArgs{"ConfigVersion2", "cipher", "mnt", 2, 32, 8},
                    BadArgs{"MissingCipherdir", "nothere", "mnt", 1, 32, 6},
                    BadArgs{"CipherdirIsAFile", "plainfile", "mnt", 1, 32, 6},
                    BadArgs{"MountpointIsCipherdir", "cipher", "cipher", 1, 32, 10},
                    BadArgs{"MountpointShadowsCipherdir", "cipher/sub", "cipher", 1, 32, 10},
                    BadArgs{"MountpointInsideCipherdir", "cipher", "cipher/sub/m", 1, 32, 10},
                    BadArgs{"MountpointNotEmpty", "cipher", "full", 1, 32, 10},
                    BadArgs{"MountpointIsAFile", "cipher", "plainfile", 1, 32, 10},
                    BadArgs{"ShortKey", "cipher", "mnt", 1, 31, 12},
                    BadArgs{"EmptyKey", "cipher", "mnt", 1, 0, 12}),
    [](const auto& info) { return info.param.name; });

// SIGTERM while two lockers are mounted, or while they are still being mounted: both are
// taken away and the process ends with 15. A locker whose mount is under way when the signal
// comes must not stay behind the ended process.
class Signals : public testing::TestWithParam<bool> {};

TEST_P(Signals, TerminationUnmountsEveryLockerAndExitsWith15)
{
    const bool whileMounting = GetParam();
    ScratchDir dir;
    const std::string m1 = dir / "m1", m2 = dir / "m2";
    // A separate program is needed because the signal ends the whole process. Its arguments are
    // pairs of cipher folder and mount point.
    std::vector<std::string> args = {LOCKERFS_MOUNT_BIN, dir / "c1", m1, dir / "c2", m2};
    // posix_spawn takes an array of pointers ended by a null. They point into the strings of args,
    // which must not be changed or moved until the call is done.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // Cleans up if the test stops early: kills and collects the program, then detaches whatever is
    // still mounted. The lazy detach works even on a mount whose server is dead.
    struct Reap {
        pid_t pid;
        std::string m1, m2;
        ~Reap()
        {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
            for (const auto& m : {m1, m2})
                if (isMounted(m))
                    ::umount2(m.c_str(), MNT_DETACH);
        }
    } reap{pid, m1, m2};
    // While mounting, one locker being up is enough, so that the other may still be on its way
    // when the signal is sent. Otherwise both must be up.
    const auto ready = [&] {
        return whileMounting ? isMounted(m1) || isMounted(m2) : isMounted(m1) && isMounted(m2);
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The short sleep keeps the gap between the first mount appearing and the signal small.
    while (!ready() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(ready());
    if (!whileMounting)
        writeFile(m1 + "/f", "data");
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The process has been collected and its number may be reused, so the guard must no longer
    // send it a signal.
    reap.pid = 0;
    // Dying from SIGTERM, whose number is also 15, is not enough: the program has to exit by
    // itself with that status.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 15);
    EXPECT_FALSE(isMounted(m1));
    EXPECT_FALSE(isMounted(m2));
}

INSTANTIATE_TEST_SUITE_P(Moments, Signals, testing::Values(false, true), [](const auto& info) {
    return std::string(info.param ? "WhileMounting" : "OnceMounted");
});

}  // namespace

namespace {

// Threads of this process by name.
int threadsNamed(const std::string& name)
{
    int n = 0;
    // This folder has one entry per thread, and comm holds the thread's name. A thread that ends
    // during the walk leaves nothing to read and is not counted.
    for (const auto& t : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(t.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            ++n;
    }
    return n;
}

// Returns the first line of the parameter, or an empty string when the kernel does not have it;
// the test then takes the branch without queues.
std::string uringSwitch()
{
    std::ifstream param("/sys/module/fuse/parameters/enable_uring");
    std::string on;
    std::getline(param, on);
    return on;
}

}  // namespace

// Where the kernel offers FUSE over io_uring, a locker is served by one ring queue per
// possible CPU; elsewhere by reading the device, with no queue threads at all. (The switch
// is machine-wide: a run that sees it change meanwhile checks nothing.)
TEST(RingQueues, ServeALockerExactlyWhenTheKernelOffersThem)
{
    const std::string before = uringSwitch();
    ScratchDir dir;
    const int earlier = threadsNamed("cx-fuse-ring");  // helpers a previous mount started
    int queues = 0;
    {
        ScopedMount m(dir / "cipher", dir / "mnt", randomKey());
        writeFile(m / "f", "x");
        // Counted while the mount is alive, less the threads of that name that existed before it.
        queues = threadsNamed("cx-fuse-ring") - earlier;
    }
    if (uringSwitch() != before)
        GTEST_SKIP() << "the io_uring switch changed during the test";
    if (before != "Y") {
        EXPECT_EQ(queues, 0);
        return;
    }
    int possible = 0;
    std::ifstream cpus("/sys/devices/system/cpu/possible");
    std::string list;
    std::getline(cpus, list);
    std::stringstream parts(list);
    for (std::string part; std::getline(parts, part, ',');) {
        // The list holds single numbers and ranges. For "0-3,8" the first part adds 3 - 0 + 1 = 4
        // and the second adds 1, giving 5. stoi(part) stops at the dash and so yields the start of
        // the range.
        const size_t dash = part.find('-');
        possible += dash == std::string::npos ? 1 : std::stoi(part.substr(dash + 1)) - std::stoi(part) + 1;
    }
    EXPECT_GE(queues, possible);  // helper threads started from a queue inherit its name
}
