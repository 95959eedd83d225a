// Prints the time of each workload on the plain folder and through the mount, and the mount's
// speed as a fraction of the plain folder's (1.0 = as fast); each figure is the best of three
// runs. "cold" runs write through to the disk (fsync before close) and read with the file's
// pages dropped from the page cache first; "warm" runs stay in the page cache. Needs root.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testsupport/LoopbackFileSystem.h"
#include "testsupport/ScopedMount.h"

namespace {

// Times file workloads on a backing folder directly and through a loopback mount of that same
// folder, so both sides end on the same disk. best runs an untimed preparation before every timed
// run, and check ends the process at the first failure. main sets g_cold before each pass and
// writes the big files before reading, since both reads use the file that the plain write left
// behind.
constexpr size_t kBigFile = 256u << 20;
// kBigFile has to stay a multiple of this: writeBig writes whole chunks, 256 of them now, and
// readBig expects exactly kBigFile bytes.
constexpr size_t kChunk = 1u << 20;
constexpr int kSmallFiles = 5000;
constexpr size_t kSmallSize = 1024;

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// perror prints errno, so the call and its check belong together with nothing run in between.
void check(bool ok, const char* what) {
    if (!ok) {
        std::perror(what);
        std::exit(1);
    }
}

// Only writeBig looks at this; cold reads come from the eviction step in main.
bool g_cold = false;

// Drops the file's cached pages so that the next read goes to the disk.
void evict(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    check(fd >= 0, "open for eviction");
    // The advice below does not drop dirty pages, so they are written out first.
    fdatasync(fd);
    // Length 0 means up to the end of the file.
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// Only work is timed; prepare runs before every repeat, not just the first. Runs of 0.9, 0.7 and
// 0.8 s give 0.7.
double best(const std::function<void()>& prepare, const std::function<void()>& work) {
    double b = 1e9;
    for (int i = 0; i < 3; ++i) {
        prepare();
        b = std::min(b, seconds(work));
    }
    return b;
}

void writeBig(const std::string& path) {
    std::vector<char> chunk(kChunk, 'q');
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    check(fd >= 0, "open for writing");
    for (size_t done = 0; done < kBigFile; done += kChunk) {
        // A short write counts as a failure too, so a timed run has written every byte.
        check(write(fd, chunk.data(), kChunk) == static_cast<ssize_t>(kChunk), "write");
    }
    // Runs before the close and inside the timed stretch, so cold figures include the time to
    // reach the disk.
    if (g_cold) {
        check(fsync(fd) == 0, "fsync");
    }
    // On a FUSE mount an error from the file system's flush can surface here.
    check(close(fd) == 0, "close");
}

void readBig(const std::string& path) {
    std::vector<char> chunk(kChunk);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    check(fd >= 0, "open for reading");
    size_t total = 0;
    for (;;) {
        const ssize_t n = read(fd, chunk.data(), kChunk);
        check(n >= 0, "read");
        if (n == 0) {
            break;
        }
        total += static_cast<size_t>(n);
    }
    close(fd);
    // A truncated file would otherwise pass as a fast read.
    check(total == kBigFile, "short read");
}

// O_EXCL makes a leftover file an error, so the folder has to be cleared before every run.
void smallFiles(const std::string& dir) {
    std::filesystem::create_directory(dir);
    std::vector<char> data(kSmallSize, 's');
    for (int i = 0; i < kSmallFiles; ++i) {
        const std::string p = dir + "/f" + std::to_string(i);
        const int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        check(fd >= 0, "create");
        check(write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size()), "write");
        check(close(fd) == 0, "close");
    }
}

// The ratio is one of speeds, so plain time goes on top: 0.5 s plain and 1.0 s mounted print 0.50.
void report(const char* name, double plain, double mounted) {
    std::printf("%-34s plain %8.3f s   mounted %8.3f s   ratio %.2f\n", name, plain, mounted,
                plain / mounted);
}

}  // namespace

int main() {
    char tmpl[] = "/var/tmp/fusebench-XXXXXX";
    check(mkdtemp(tmpl) != nullptr, "mkdtemp");
    const std::string root = tmpl;
    const std::string backing = root + "/backing";
    const std::string mnt = root + "/mnt";
    std::filesystem::create_directories(backing);
    // Outlives the mount below, which is given a pointer to it.
    fusetest::LoopbackFileSystem fs(backing);
    {
        fusetest::ScopedMount mount(&fs, mnt);
        if (!mount.mounted()) {
            std::fprintf(stderr, "mount failed: %s\n", mount.error().c_str());
            return 1;
        }
        const auto nothing = [] {};
        // Clears both folders through the backing side; files made through the mount are stored
        // there as well.
        const auto clearSmall = [&] {
            std::filesystem::remove_all(backing + "/small-plain");
            std::filesystem::remove_all(backing + "/small-mounted");
        };
        for (const bool cold : {true, false}) {
            g_cold = cold;
            const char* mode = cold ? "cold" : "warm";
            const double wPlain = best(nothing, [&] { writeBig(backing + "/big-plain"); });
            const double wMount = best(nothing, [&] { writeBig(mnt + "/big-mounted"); });
            report((std::string("sequential write 256 MiB, ") + mode).c_str(), wPlain, wMount);
            // Evicts in the cold pass only; in the warm pass it does nothing and the pages stay
            // cached.
            const auto drop = [&] {
                if (cold) {
                    evict(backing + "/big-plain");
                }
            };
            const double rPlain = best(drop, [&] { readBig(backing + "/big-plain"); });
            // Reads big-plain, not big-mounted, so both sides read the same file.
            const double rMount = best(drop, [&] { readBig(mnt + "/big-plain"); });
            report((std::string("sequential read 256 MiB, ") + mode).c_str(), rPlain, rMount);
        }
        // Outside the loop, since smallFiles does not depend on the mode.
        const double sPlain = best(clearSmall, [&] { smallFiles(backing + "/small-plain"); });
        const double sMount = best(clearSmall, [&] { smallFiles(mnt + "/small-mounted"); });
        // The count and size are plain text here, as is the 256 MiB above, so they must be changed
        // along with the constants.
        report("create 5000 files of 1 KiB", sPlain, sMount);
    }
    // Comes after the block, when the mount object is gone, so the removal does not walk through a
    // live mount.
    std::filesystem::remove_all(root);
    return 0;
}
