// Prints the time of each workload on the plain folder and through the mount, and the mount's
// speed as a fraction of the plain folder's (1.0 = as fast). Needs root (it mounts).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

constexpr size_t kBigFile = 256u << 20;
constexpr size_t kChunk = 1u << 20;
constexpr int kSmallFiles = 5000;
constexpr size_t kSmallSize = 1024;

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::perror(what);
        std::exit(1);
    }
}

void writeBig(const std::string& path) {
    std::vector<char> chunk(kChunk, 'q');
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    check(fd >= 0, "open for writing");
    for (size_t done = 0; done < kBigFile; done += kChunk) {
        check(write(fd, chunk.data(), kChunk) == static_cast<ssize_t>(kChunk), "write");
    }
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
    check(total == kBigFile, "short read");
}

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
    fusetest::LoopbackFileSystem fs(backing);
    {
        fusetest::ScopedMount mount(&fs, mnt);
        if (!mount.mounted()) {
            std::fprintf(stderr, "mount failed: %s\n", mount.error().c_str());
            return 1;
        }
        const double wPlain = seconds([&] { writeBig(backing + "/big-plain"); });
        const double wMount = seconds([&] { writeBig(mnt + "/big-mounted"); });
        report("sequential write 256 MiB", wPlain, wMount);
        const double rPlain = seconds([&] { readBig(backing + "/big-plain"); });
        const double rMount = seconds([&] { readBig(mnt + "/big-plain"); });
        report("sequential read 256 MiB", rPlain, rMount);
        const double sPlain = seconds([&] { smallFiles(backing + "/small-plain"); });
        const double sMount = seconds([&] { smallFiles(mnt + "/small-mounted"); });
        report("create 5000 files of 1 KiB", sPlain, sMount);
    }
    std::filesystem::remove_all(root);
    return 0;
}
