// File operations through a mounted locker against the same work on a plain folder of the same
// disk, in one run. Prints each figure with its ratio to the plain folder.
//
//   cryptfs_mount_bench [SCRATCH_FOLDER]   (default: a folder under the current one)

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "include/lockerfs.h"
#include "tools/MountInfo.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Has to stay a multiple of kChunk and of 4096: seqWrite writes whole chunks until this size is
// reached (256 of them), seqRead accepts exactly this total, and randomReads picks among 65536
// blocks.
constexpr size_t kSeqBytes = 256u << 20;
constexpr size_t kChunk = 1u << 20;
constexpr int kRandomReads = 20000;
constexpr int kSmallFiles = 5000;

void die(const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

double seconds(const std::function<void()>& work)
{
    auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Drops the cached pages of every file below a folder, so reads come from the disk.
void dropCache(const std::string& folder)
{
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file())
            continue;
        int fd = ::open(e.path().c_str(), O_RDONLY);
        // POSIX_FADV_DONTNEED leaves dirty pages in the cache, so fdatasync has to write them out
        // first. Offset 0 with length 0 covers the whole file. A file that cannot be opened is
        // passed over and keeps its pages.
        if (fd >= 0) {
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
}

void seqWrite(const std::string& path, const std::vector<char>& chunk)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        die("open " + path);
    // A short write counts as a failure and is not resumed, so done advances by full chunks.
    for (size_t done = 0; done < kSeqBytes; done += chunk.size())
        if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
            die("write " + path);
    // Part of the timed work: without it the figure would mostly show how fast the page cache
    // takes the data.
    if (::fsync(fd) != 0)
        die("fsync " + path);
    ::close(fd);
}

void seqRead(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        die("open " + path);
    std::vector<char> buf(kChunk);
    size_t total = 0;
    ssize_t n;
    // End of file and a read error both end the loop; an error before the end is then caught by
    // the total below.
    while ((n = ::read(fd, buf.data(), buf.size())) > 0)
        total += static_cast<size_t>(n);
    if (total != kSeqBytes)
        die("short read " + path);
    ::close(fd);
}

void randomReads(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        die("open " + path);
    // The fixed seed gives the plain folder and the locker the same sequence of offsets.
    std::mt19937_64 rng(42);
    char buf[4096];
    for (int i = 0; i < kRandomReads; ++i) {
        // Offsets are block aligned and the last one still has a full block behind it: a random
        // value of 65537 gives block 1, offset 4096, and the highest block, 65535, ends exactly at
        // 256 MiB.
        off_t off = static_cast<off_t>(rng() % (kSeqBytes / 4096)) * 4096;
        if (::pread(fd, buf, sizeof(buf), off) != sizeof(buf))
            die("pread " + path);
    }
    ::close(fd);
}

// Makes the files that listFiles counts and deleteFiles removes by the same names. There is no
// fsync here, so the time covers creating, writing and closing, not reaching the disk.
void createFiles(const std::string& dir)
{
    fs::create_directories(dir);
    std::string content(1000, 'x');
    for (int i = 0; i < kSmallFiles; ++i) {
        std::string p = dir + "/small-" + std::to_string(i);
        int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
            die("create " + p);
        ::close(fd);
    }
}

void listFiles(const std::string& dir)
{
    int count = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        // The stat makes the listing fetch the attributes of each entry, not just its name.
        // Entries that fail it are not counted, so the total below falls short.
        struct stat st{};
        if (::stat(e.path().c_str(), &st) == 0)
            ++count;
    }
    if (count != kSmallFiles)
        die("listing " + dir);
}

void deleteFiles(const std::string& dir)
{
    for (int i = 0; i < kSmallFiles; ++i)
        if (::unlink((dir + "/small-" + std::to_string(i)).c_str()) != 0)
            die("unlink");
}

// plain and locker are rates in the given unit, so higher is faster. target is the locker/plain
// ratio to print beside the measured one, with 0 for none; nothing here enforces it.
struct Figure {
    std::string name;
    double plain;
    double locker;
    std::string unit;
    double target;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string base = fs::absolute(argc > 1 ? argv[1] : "cryptfs-mount-bench").string();
    // The folder is deleted with all its content here and again at the end, so the argument must
    // name one that may be lost.
    fs::remove_all(base);
    const std::string plain = base + "/plain";
    const std::string cipher = base + "/cipher";
    const std::string mnt = base + "/mnt";
    fs::create_directories(plain);
    fs::create_directories(cipher);

    std::vector<uint8_t> key(32);
    if (::getrandom(key.data(), key.size(), 0) != 32)
        die("getrandom");
    // The mount call gets a thread of its own because it is expected to last as long as the mount.
    // It works on cipher, mnt and key by reference, so they are declared before the future and
    // outlive it.
    auto mount = std::async(std::launch::async, [&] {
        return mountLockerfs(cipher.data(), static_cast<int64_t>(cipher.size()), mnt.data(),
                             static_cast<int64_t>(mnt.size()), "", 0, "Bench", 5, 0, key.data(), 32,
                             32, 1, "", 0, 0);
    });
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!lockerfs_tools::isLockerMounted(mnt)) {
        // The wait doubles as the 10 ms pause between polls. A future that is ready while nothing
        // is mounted means the call has already returned, so waiting out the 30 seconds would be
        // pointless.
        if (mount.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready ||
            Clock::now() > deadline) {
            std::fprintf(stderr, "the locker did not mount\n");
            return 1;
        }
    }

    std::vector<char> chunk(kChunk);
    std::mt19937 rng(1);
    for (auto& c : chunk)
        c = static_cast<char>(rng());
    const double mib = static_cast<double>(kSeqBytes) / (1 << 20);
    std::vector<Figure> figures;
    // Runs the work on the plain folder and then on the mount, with the same preparation before
    // each but outside the timing. Rates are amount over time: 256 MiB in 0.5 s gives 512 MiB/s.
    auto both = [&](const std::string& name, const std::string& unit, double amount, double target,
                    const std::function<void(const std::string&)>& work, const std::function<void()>& before) {
        before();
        double tp = seconds([&] { work(plain); });
        before();
        double tl = seconds([&] { work(mnt); });
        figures.push_back({name, amount / tp, amount / tl, unit, target});
    };
    // Covers the plain folder and the cipher folder behind the mount; mnt itself is not walked.
    auto cold = [&] { dropCache(plain); dropCache(cipher); };
    auto none = [] {};

    // The order of the steps matters: this one makes the file that the reads use, the warm read
    // relies on the cold read just before it to fill the cache, and the small files must be
    // created before they are listed and deleted.
    both("sequential write 256 MiB", "MiB/s", mib, 0.75,
         [&](const std::string& d) { seqWrite(d + "/big", chunk); }, none);
    both("sequential read 256 MiB (cold)", "MiB/s", mib, 0.75,
         [&](const std::string& d) { seqRead(d + "/big"); }, cold);
    both("sequential read 256 MiB (warm)", "MiB/s", mib, 0,
         [&](const std::string& d) { seqRead(d + "/big"); }, none);
    both("random 4 KiB reads (cold)", "reads/s", kRandomReads, 0,
         [&](const std::string& d) { randomReads(d + "/big"); }, cold);
    both("create 5000 small files", "files/s", kSmallFiles, 0.5,
         [&](const std::string& d) { createFiles(d + "/many"); }, none);
    both("list 5000 small files", "files/s", kSmallFiles, 0,
         [&](const std::string& d) { listFiles(d + "/many"); }, none);
    both("delete 5000 small files", "files/s", kSmallFiles, 0,
         [&](const std::string& d) { deleteFiles(d + "/many"); }, none);

    unmountLockerfsSoft(mnt.data(), static_cast<int64_t>(mnt.size()));
    // The gentle unmount gets 30 seconds to make the mount call return; after that the mount is
    // forced off and detached.
    if (mount.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        unmountLockerfsForce(mnt.data(), static_cast<int64_t>(mnt.size()));
        ::umount2(mnt.c_str(), MNT_DETACH);
    }
    // The folder is removed after the mount call has returned, so the deletion does not run
    // through a live mount.
    mount.wait();
    fs::remove_all(base);

    std::printf("%-34s %14s %14s %8s %8s\n", "", "plain", "locker", "ratio", "target");
    for (const auto& f : figures) {
        // std::to_string gives six decimals, so 0.75 becomes 0.750000 and is cut back to 0.75.
        std::string target = f.target > 0 ? std::to_string(f.target).substr(0, 4) : "-";
        std::printf("%-34s %10.1f %-3s %10.1f %-3s %8.2f %8s\n", f.name.c_str(), f.plain,
                    f.unit == "MiB/s" ? "MiB" : "/s", f.locker, f.unit == "MiB/s" ? "MiB" : "/s",
                    f.locker / f.plain, target.c_str());
    }
    return 0;
}
