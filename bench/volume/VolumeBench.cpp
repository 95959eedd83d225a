// Mounted lockers against a plain folder on the same disk, in interleaved rounds: each round
// runs every workload on the plain folder and on one locker per mode (how the volume talks to
// the kernel: reading the device or io_uring queues, the writeback cache off or on), and each
// figure is the plain folder's time over the locker's (1.0 = as fast as plain). Runs as root:
// it drops the page cache between phases, and turns on the kernel's io_uring switch while the
// io_uring lockers mount. It also checks that what fsync and sync returned for is in the
// cipher folder.
//
//   cofferix_volume_bench [--rounds N] [--quick] [--wake-here] [--halt-poll NS]
//                         [--only NAME[,NAME...]] [--modes MODE[,MODE...]] [SCRATCH_FOLDER]
//
// MODE: readloop, io_uring, readloop+wb, io_uring+wb (default: all four).
// --wake-here: the fuse module's wake_here switch on for the run, where the kernel has one.
// --halt-poll NS: in a virtual machine whose idle CPUs halt through the guest's haltpoll
// driver, how long they poll first, for the run: a wake-up of an idle CPU then skips the host.
// SCRATCH_FOLDER (default /var/tmp/cofferix-volume-bench) must be on a disk, not tmpfs.

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "include/lockerfs.h"
#include "tools/MountInfo.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kChunk = 1u << 20;
constexpr uint64_t kBlock = 4096;
constexpr uint64_t kCipherHeader = 18;
constexpr uint64_t kCipherOverhead = 32;

struct Sizes {
    size_t seqBytes = 256u << 20;
    size_t writerBytes = 256u << 20;
    int randomReads = 2000;
    int smallFiles = 5000;
    int smallFolders = 110;
    int lsFiles = 10000;
    int latencyCalls = 2000;
};

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "volume bench: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "volume bench: %s\n", what.c_str());
    std::exit(1);
}

double seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void dropCaches() {
    ::sync();
    std::ofstream out("/proc/sys/vm/drop_caches");
    out << "3\n";
    out.close();
    if (!out)
        die("drop_caches");
}

void run(const std::string& command) {
    const int rc = std::system(command.c_str());
    if (rc != 0)
        fail("command failed (" + std::to_string(rc) + "): " + command);
}

uint64_t cipherSize(uint64_t plain) {
    if (plain == 0)
        return 0;
    return kCipherHeader + plain + kCipherOverhead * ((plain + kBlock - 1) / kBlock);
}

// Regular files below a cipher folder, with their sizes (control files left out).
std::multiset<uint64_t> cipherFileSizes(const std::string& folder) {
    std::multiset<uint64_t> sizes;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("_locker.", 0) == 0 || !e.is_regular_file())
            continue;
        sizes.insert(e.file_size());
    }
    return sizes;
}

std::string quote(const std::string& path) {
    return "'" + path + "'";
}

// ---- workloads, each on one folder ----

void writeFile(const std::string& path, size_t bytes, const std::vector<char>& chunk,
               const std::function<void()>& afterFsync) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        die("open " + path);
    for (size_t done = 0; done < bytes; done += chunk.size())
        if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
            die("write " + path);
    if (::fsync(fd) != 0)
        die("fsync " + path);
    if (afterFsync)
        afterFsync();
    ::close(fd);
}

void readFile(const std::string& path, size_t bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        die("open " + path);
    std::vector<char> buf(kChunk);
    size_t total = 0;
    ssize_t n;
    while ((n = ::read(fd, buf.data(), buf.size())) > 0)
        total += static_cast<size_t>(n);
    if (total != bytes)
        fail("short read of " + path);
    ::close(fd);
}

void randomReads(const std::string& path, size_t bytes, int count) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        die("open " + path);
    std::mt19937_64 rng(42);
    char buf[4096];
    for (int i = 0; i < count; ++i) {
        const auto off = static_cast<off_t>(rng() % (bytes / sizeof buf) * sizeof buf);
        if (::pread(fd, buf, sizeof buf, off) != static_cast<ssize_t>(sizeof buf))
            die("pread " + path);
    }
    ::close(fd);
}

void createTree(const std::string& dir, const Sizes& z) {
    const std::string content(1024, 'x');
    for (int f = 0; f < z.smallFolders; ++f)
        if (::mkdir((dir + "/d" + std::to_string(f)).c_str(), 0755) != 0)
            die("mkdir");
    for (int i = 0; i < z.smallFiles; ++i) {
        const std::string p =
            dir + "/d" + std::to_string(i % z.smallFolders) + "/f" + std::to_string(i);
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, content.data(), content.size()) != 1024)
            die("create " + p);
        ::close(fd);
    }
    ::sync();
}

size_t walkTree(const std::string& dir) {
    size_t count = 0;
    std::vector<std::string> todo{dir};
    while (!todo.empty()) {
        const std::string d = todo.back();
        todo.pop_back();
        DIR* h = ::opendir(d.c_str());
        if (h == nullptr)
            die("opendir " + d);
        while (dirent* e = ::readdir(h)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            const std::string p = d + "/" + e->d_name;
            struct stat st {};
            if (::lstat(p.c_str(), &st) != 0)
                die("lstat " + p);
            ++count;
            if (S_ISDIR(st.st_mode))
                todo.push_back(p);
        }
        ::closedir(h);
    }
    return count;
}

void removeTree(const std::string& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (ec)
        fail("remove " + dir + ": " + ec.message());
    ::sync();
}

void parallelWriters(const std::string& dir, size_t bytes, const std::vector<char>& chunk) {
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back(
            [&, w] { writeFile(dir + "/writer" + std::to_string(w), bytes, chunk, nullptr); });
    for (auto& t : writers)
        t.join();
}

void makeEmptyFiles(const std::string& dir, int count) {
    fs::create_directories(dir);
    for (int i = 0; i < count; ++i) {
        const std::string p = dir + "/entry-" + std::to_string(i);
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            die("create " + p);
        ::close(fd);
    }
}

// Median time of one call, in seconds.
double medianCall(int calls, const std::function<void()>& call) {
    std::vector<double> times;
    times.reserve(static_cast<size_t>(calls));
    for (int i = 0; i < calls; ++i)
        times.push_back(seconds(call));
    std::nth_element(times.begin(), times.begin() + calls / 2, times.end());
    return times[static_cast<size_t>(calls / 2)];
}

// ---- what this machine charges for any request: a caller that sleeps until another thread
// answers it, as a program does for each request to the locker ----

double wakeRoundTrip(int trips) {
    int there[2], back[2];
    if (::pipe(there) != 0 || ::pipe(back) != 0)
        die("pipe");
    std::thread peer([&] {
        char c;
        while (::read(there[0], &c, 1) == 1 && ::write(back[1], &c, 1) == 1) {
        }
    });
    const double t = medianCall(trips, [&] {
        char c = 'x';
        if (::write(there[1], &c, 1) != 1 || ::read(back[0], &c, 1) != 1)
            die("pipe round trip");
    });
    ::close(there[1]);
    peer.join();
    for (int fd : {there[0], back[0], back[1]})
        ::close(fd);
    return t;
}

double systemCall(int calls) {
    const double t = seconds([&] {
        for (int i = 0; i < calls; ++i)
            (void)::getppid();
    });
    return t / calls;
}

// ---- process figures: threads and memory of this process, which serves the locker ----

long statusField(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t len = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, len, key) == 0)
            return std::atol(line.c_str() + len);
    return -1;
}

class ThreadSampler {
public:
    ThreadSampler()
        : m_thread([this] {
              while (!m_stop.load()) {
                  m_max = std::max(m_max.load(), statusField("Threads:"));
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    ~ThreadSampler() {
        m_stop = true;
        m_thread.join();
    }
    long max() const { return m_max.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_max{0};
    std::thread m_thread;
};

// ---- figures ----

struct Measure {
    std::string name;
    std::string target;                                 // printed as the aim
    std::vector<double> plain;                          // seconds per round
    std::map<std::string, std::vector<double>> locker;  // by mode
    bool absolute = false;  // per-call latency: print times, not only the ratio
};

// How a locker talks to the kernel, as the mount's volume options say it.
struct Mode {
    std::string name;
    std::string options;  // COFFERIX_VOLUME_OPTIONS
    bool uring;
};

const std::vector<Mode>& allModes() {
    static const std::vector<Mode> modes = {
        {"readloop", "nouring,nowriteback", false},
        {"io_uring", "uring,nowriteback", true},
        {"readloop+wb", "nouring,writeback", false},
        {"io_uring+wb", "uring,writeback", true},
    };
    return modes;
}

constexpr const char* kUringSwitch = "/sys/module/fuse/parameters/enable_uring";
// Some kernels (this machine's among them) keep the wake-up of a FUSE request's waiter on the
// CPU that answers it when this is on, instead of waking an idle one.
constexpr const char* kWakeHereSwitch = "/sys/module/fuse/parameters/wake_here";
constexpr const char* kHaltPollSwitch = "/sys/module/haltpoll/parameters/guest_halt_poll_ns";

// Taken by every holder of a switch on this machine (the tests' io_uring runs too), so that
// each finds and puts back the value from before any of them.
constexpr const char* kSwitchLock = "/tmp/cofferix-fuse-uring.lock";

// A kernel switch's value, or none where this kernel lacks it.
std::optional<std::string> switchValue(const std::string& path) {
    std::ifstream in(path);
    std::string value;
    if (!std::getline(in, value))
        return std::nullopt;
    return value;
}

// The named machine-wide switches of the kernel set for the run (io_uring's is read at INIT),
// back as they were afterwards. Holds the lock the whole time, so take all switches in one
// holder.
class ModuleSwitches {
public:
    // Each switch's path and the value it takes.
    explicit ModuleSwitches(const std::vector<std::pair<std::string, std::string>>& values)
        : m_lock(::open(kSwitchLock, O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (m_lock >= 0) {
            while (::flock(m_lock, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
        for (const auto& [path, value] : values) {
            const auto old = switchValue(path);
            if (!old)
                continue;
            std::ofstream out(path);
            out << value << "\n";
            m_old.emplace_back(path, *old);
        }
        // A run that fails ends through exit(), which skips this object's destructor.
        s_active = this;
        std::atexit([] {
            if (s_active != nullptr)
                s_active->restore();
        });
    }
    ~ModuleSwitches() { restore(); }
    ModuleSwitches(const ModuleSwitches&) = delete;
    ModuleSwitches& operator=(const ModuleSwitches&) = delete;
    bool present(const std::string& path) const {
        return std::any_of(m_old.begin(), m_old.end(),
                           [&](const auto& e) { return e.first == path; });
    }

private:
    void restore() {
        s_active = nullptr;
        for (const auto& [path, old] : m_old) {
            std::ofstream out(path);
            out << old << "\n";
        }
        m_old.clear();
        if (m_lock >= 0) {
            ::close(m_lock);
            m_lock = -1;
        }
    }

    static inline ModuleSwitches* s_active = nullptr;
    int m_lock;
    std::vector<std::pair<std::string, std::string>> m_old;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

class Locker {
public:
    Locker(std::string cipher, std::string mnt, const std::string& options)
        : m_cipher(std::move(cipher)), m_mnt(std::move(mnt)) {
        // Read by the mount before it is up.
        ::setenv("COFFERIX_VOLUME_OPTIONS", options.c_str(), 1);
        std::vector<uint8_t> key(32);
        if (::getrandom(key.data(), key.size(), 0) != 32)
            die("getrandom");
        m_serve = std::async(std::launch::async, [this, key]() mutable {
            return mountLockerfs(m_cipher.data(), static_cast<int64_t>(m_cipher.size()),
                                 m_mnt.data(), static_cast<int64_t>(m_mnt.size()), "", 0, "Bench",
                                 5, 0, key.data(), 32, 32, 1, "", 0, 0);
        });
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!lockerfs_tools::isLockerMounted(m_mnt)) {
            if (m_serve.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready ||
                Clock::now() > deadline)
                fail("the locker did not mount");
        }
        ::unsetenv("COFFERIX_VOLUME_OPTIONS");
    }
    ~Locker() {
        for (int i = 0;
             i < 50 && unmountLockerfsSoft(m_mnt.data(), static_cast<int64_t>(m_mnt.size())) != 0;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (m_serve.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            unmountLockerfsForce(m_mnt.data(), static_cast<int64_t>(m_mnt.size()));
            ::umount2(m_mnt.c_str(), MNT_DETACH);
        }
        m_serve.wait();
    }
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

private:
    std::string m_cipher, m_mnt;
    std::future<int32_t> m_serve;
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 7;
    bool quick = false;
    bool wakeHere = false;
    std::string haltPoll;
    std::set<std::string> only;
    std::vector<Mode> modes;
    std::string base = "/var/tmp/cofferix-volume-bench";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--quick") {
            quick = true;
        } else if (a == "--wake-here") {
            wakeHere = true;
        } else if (a == "--halt-poll" && i + 1 < argc) {
            haltPoll = std::to_string(std::max(0L, std::atol(argv[++i])));
        } else if (a == "--only" && i + 1 < argc) {
            std::stringstream list(argv[++i]);
            for (std::string n; std::getline(list, n, ',');)
                only.insert(n);
        } else if (a == "--modes" && i + 1 < argc) {
            std::stringstream list(argv[++i]);
            for (std::string n; std::getline(list, n, ',');) {
                bool known = false;
                for (const Mode& m : allModes())
                    if (m.name == n) {
                        modes.push_back(m);
                        known = true;
                    }
                if (!known)
                    fail("unknown mode " + n);
            }
        } else if (!a.empty() && a[0] != '-') {
            base = fs::absolute(a).string();
        } else {
            std::fprintf(stderr,
                         "usage: %s [--rounds N] [--quick] [--wake-here] [--halt-poll NS] "
                         "[--only NAME,...] [--modes MODE,...] [SCRATCH_FOLDER]\n",
                         argv[0]);
            return 2;
        }
    }
    if (::geteuid() != 0)
        fail("run as root: the page cache is dropped between phases");
    Sizes z;
    if (quick) {
        z.seqBytes = z.writerBytes = 64u << 20;
        z.randomReads = 500;
        z.smallFiles = 1000;
        z.lsFiles = 2000;
        z.latencyCalls = 500;
        if (rounds == 7)
            rounds = 3;
    }

    if (modes.empty())
        modes = allModes();
    fs::remove_all(base);
    const std::string plain = base + "/plain";
    fs::create_directories(plain);
    struct statfs sf {};
    if (::statfs(base.c_str(), &sf) == 0 && sf.f_type == 0x01021994 /* tmpfs */)
        fail(base + " is on tmpfs; give a folder on a disk");

    // The header tree to unpack, packed once outside both sides.
    const std::string tarball = base + "/headers.tar";
    const bool wantTar = only.empty() || only.count("tar");
    if (wantTar)
        run("tar -cf " + quote(tarball) + " -C /usr include 2>/dev/null");

    std::vector<char> chunk(kChunk);
    std::mt19937 rng(1);
    for (auto& c : chunk)
        c = static_cast<char>(rng());

    // One side per mode, and the plain folder; every round visits them all.
    struct Side {
        std::string mode;  // empty: the plain folder
        std::string root, cipher;
        std::unique_ptr<Locker> locker;
    };
    std::vector<Side> sides;
    sides.push_back({"", plain, "", nullptr});
    const long threadsBefore = statusField("Threads:");
    // Kept on for the whole run: the kernel refuses a ring queue's registration while it is
    // off, and the server registers its queues after the mount is up.
    std::vector<std::pair<std::string, std::string>> switches{{kUringSwitch, "Y"}};
    if (wakeHere)
        switches.emplace_back(kWakeHereSwitch, "Y");
    if (!haltPoll.empty())
        switches.emplace_back(kHaltPollSwitch, haltPoll);
    ModuleSwitches moduleSwitches(switches);
    const bool uringOffered = moduleSwitches.present(kUringSwitch);
    if (wakeHere && !moduleSwitches.present(kWakeHereSwitch))
        fail(std::string("--wake-here: this kernel has no ") + kWakeHereSwitch);
    if (!haltPoll.empty() && !moduleSwitches.present(kHaltPollSwitch))
        fail(std::string("--halt-poll: this kernel has no ") + kHaltPollSwitch);
    for (const Mode& m : modes) {
        if (m.uring && !uringOffered) {
            std::fprintf(stderr, "mode %s left out: this kernel has no %s\n", m.name.c_str(),
                         kUringSwitch);
            continue;
        }
        Side side{m.name, base + "/mnt-" + m.name, base + "/cipher-" + m.name, nullptr};
        fs::create_directories(side.root);
        fs::create_directories(side.cipher);
        side.locker = std::make_unique<Locker>(side.cipher, side.root, m.options);
        sides.push_back(std::move(side));
    }
    if (sides.size() < 2)
        fail("no locker mode to measure");
    ThreadSampler sampler;
    std::vector<Measure> measures;
    auto measure = [&](const std::string& name, const std::string& target,
                       bool absolute = false) -> Measure* {
        if (!only.empty() && !only.count(name))
            return nullptr;
        for (auto& m : measures)
            if (m.name == name)
                return &m;
        measures.push_back({name, target, {}, {}, absolute});
        return &measures.back();
    };
    const auto want = [&](const std::string& name) { return only.empty() || only.count(name) > 0; };

    for (int round = 0; round < rounds; ++round) {
        // Rotate which side goes first, so that none always meets a warmer machine.
        for (size_t turn = 0; turn < sides.size(); ++turn) {
            const Side& here = sides[(turn + static_cast<size_t>(round)) % sides.size()];
            const bool isLocker = !here.mode.empty();
            const std::string& root = here.root;
            const std::string& cipher = here.cipher;
            auto add = [&](const std::string& name, const std::string& target, double t,
                           bool absolute = false) {
                if (Measure* m = measure(name, target, absolute))
                    (isLocker ? m->locker[here.mode] : m->plain).push_back(t);
            };
            const std::string big = root + "/big";
            const bool needBig =
                want("seqwrite") || want("coldread") || want("warmread") || want("randread");
            if (needBig) {
                const double t = seconds([&] {
                    writeFile(big, z.seqBytes, chunk, [&] {
                        if (!isLocker)
                            return;
                        // fsync returned: the whole file is in the cipher folder.
                        const auto sizes = cipherFileSizes(cipher);
                        if (sizes.empty() || *sizes.rbegin() != cipherSize(z.seqBytes))
                            fail("after fsync the cipher file is not complete");
                    });
                });
                add("seqwrite", ">= 0.60", t);
                // Each read runs only when asked for (or needed by the one asked for after it).
                if (want("coldread") || want("warmread")) {
                    dropCaches();
                    add("coldread", ">= 0.70", seconds([&] { readFile(big, z.seqBytes); }));
                }
                if (want("warmread"))
                    add("warmread", ">= 0.50", seconds([&] { readFile(big, z.seqBytes); }));
                if (want("randread")) {
                    dropCaches();
                    add("randread", ">= 0.75",
                        seconds([&] { randomReads(big, z.seqBytes, z.randomReads); }));
                }
                if (::unlink(big.c_str()) != 0)
                    die("unlink " + big);
            }
            const std::string tree = root + "/tree";
            if (want("create") || want("walk") || want("remove")) {
                fs::create_directories(tree);
                ::sync();
                add("create", ">= 0.30", seconds([&] { createTree(tree, z); }));
                if (isLocker) {
                    // sync returned: every small file is whole in the cipher folder.
                    const auto sizes = cipherFileSizes(cipher);
                    if (sizes.count(cipherSize(1024)) != static_cast<size_t>(z.smallFiles))
                        fail("after sync the cipher folder lacks small files");
                }
                dropCaches();
                size_t entries = 0;
                add("walk", ">= 0.45", seconds([&] { entries = walkTree(tree); }));
                if (entries != static_cast<size_t>(z.smallFiles + z.smallFolders))
                    fail("walk found " + std::to_string(entries) + " entries");
                add("remove", ">= 0.95", seconds([&] { removeTree(tree); }));
            }
            if (want("writers")) {
                add("writers", ">= 0.80",
                    seconds([&] { parallelWriters(root, z.writerBytes, chunk); }));
                for (int w = 0; w < 4; ++w)
                    ::unlink((root + "/writer" + std::to_string(w)).c_str());
                ::sync();
            }
            if (wantTar) {
                const std::string dest = root + "/unpacked";
                fs::create_directories(dest);
                ::sync();
                add("tar", "time <= 5x (>= 0.20)", seconds([&] {
                        run("tar -xf " + quote(tarball) + " -C " + quote(dest));
                        ::sync();
                    }));
                removeTree(dest);
            }
            if (want("ls")) {
                const std::string dir = root + "/listing";
                makeEmptyFiles(dir, z.lsFiles);
                dropCaches();
                add("ls", "< 1 s", seconds([&] { run("ls -l " + quote(dir) + " > /dev/null"); }),
                    true);
                removeTree(dir);
            }
            if (want("statfs") || want("chmod") || want("getxattr")) {
                const std::string file = root + "/probe";
                writeFile(file, 0, chunk, nullptr);
                add("statfs", "< 50 us",
                    medianCall(z.latencyCalls,
                               [&] {
                                   struct statvfs sv {};
                                   if (::statvfs(root.c_str(), &sv) != 0)
                                       die("statvfs");
                               }),
                    true);
                int flip = 0;
                add("chmod", "< 50 us",
                    medianCall(z.latencyCalls,
                               [&] {
                                   if (::chmod(file.c_str(), (flip++ & 1) ? 0600 : 0644) != 0)
                                       die("chmod");
                               }),
                    true);
                add("getxattr", "< 50 us",
                    medianCall(z.latencyCalls,
                               [&] {
                                   char v[64];
                                   if (::getxattr(file.c_str(), "user.cofferix-bench", v,
                                                  sizeof v) >= 0 ||
                                       errno != ENODATA)
                                       die("getxattr");
                               }),
                    true);
                ::unlink(file.c_str());
            }
        }
        std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
    }

    // Threads and memory of the serving process around 10,000 files created and removed.
    long rssStart = 0, rssFull = 0, rssEnd = 0;
    if (only.empty() || only.count("memory")) {
        ::malloc_trim(0);
        rssStart = statusField("VmRSS:");
        const std::string mnt = sides[1].root;
        makeEmptyFiles(mnt + "/memory", 10000);
        walkTree(mnt + "/memory");
        rssFull = statusField("VmRSS:");
        removeTree(mnt + "/memory");
        dropCaches();  // the kernel forgets the removed inodes
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        rssEnd = statusField("VmRSS:");
    }

    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    std::printf("\n%d rounds; load average %.2f %.2f %.2f; %u cores\n\n", rounds, load[0], load[1],
                load[2], std::thread::hardware_concurrency());
    std::printf("%-10s %-12s %8s %8s %8s   %-22s %12s %12s\n", "measure", "mode", "ratio", "min",
                "max", "aim", "plain", "locker");
    const auto fmtTime = [&](double t) {
        char b[32];
        if (t < 1e-3)
            std::snprintf(b, sizeof b, "%.1f us", t * 1e6);
        else
            std::snprintf(b, sizeof b, "%.3f s", t);
        return std::string(b);
    };
    for (const auto& m : measures) {
        for (size_t i = 1; i < sides.size(); ++i) {
            const auto it = m.locker.find(sides[i].mode);
            if (it == m.locker.end())
                continue;
            std::vector<double> ratios;
            for (size_t r = 0; r < std::min(m.plain.size(), it->second.size()); ++r)
                ratios.push_back(m.plain[r] / it->second[r]);
            std::sort(ratios.begin(), ratios.end());
            std::printf("%-10s %-12s %8.3f %8.3f %8.3f   %-22s %12s %12s\n",
                        i == 1 ? m.name.c_str() : "", sides[i].mode.c_str(), median(ratios),
                        ratios.front(), ratios.back(), m.target.c_str(),
                        fmtTime(median(m.plain)).c_str(), fmtTime(median(it->second)).c_str());
        }
    }
    std::printf(
        "\nthis machine: a wake-up round trip between two threads %.1f us (median), a system "
        "call %.2f us;\nevery request to the locker costs one such round trip, and its server "
        "a few system calls\n",
        wakeRoundTrip(z.latencyCalls) * 1e6, systemCall(100000) * 1e6);
    if (const auto value = switchValue(kWakeHereSwitch))
        std::printf("the fuse module's wake_here switch: %s (--wake-here turns it on for a run)\n",
                    *value == "Y" ? "on" : "off");
    if (const auto value = switchValue(kHaltPollSwitch))
        std::printf("idle CPUs poll %s ns before they halt (--halt-poll NS sets it for a run)\n",
                    value->c_str());
    std::printf("\nthreads: %ld before the mount, at most %ld while serving\n", threadsBefore,
                sampler.max());
    if (rssStart > 0)
        std::printf(
            "memory (RSS): %ld KiB at start, %ld KiB with 10,000 files, %ld KiB after "
            "removing them\n",
            rssStart, rssFull, rssEnd);
    std::fflush(stdout);
    fs::remove_all(plain);
    fs::remove(tarball);
    return 0;
}
