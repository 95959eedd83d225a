// Syncs of many small files in a freshly mounted locker against a fresh local emulator, once per
// locker size: the first sync, a sync with nothing changed and a sync of 100 changed files.
// Prints files/s, the CPU time per file of the sync and of the locker's FUSE server (both run in
// this process) apart, the emulator's CPU, the peak memory of each sync, and how many requests
// went over how many TLS connections, and (where this process may trace the system, as root) the
// FUSE requests the mount received during each sync, by kind.
// Usage: cxcore_locker_sync_bench [files,files,...] [KiB per file] [no-change syncs]
// (default 10000,20000 4 1). With COFFERIX_BENCH_LOG set, the core log (info level, as the app
// writes it, phase timers included) goes to that file.
// Aims: the sync's own CPU under 1 ms per 4 KiB file in the first sync; the no-change sync of
// 10,000 files under 1 s and of 20,000 under 2 s; 100 changed files among 10,000 under 3 s; a
// 20,000-file sync under 150 MB.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FuseRequestCounter.h"
#include "context/LockerData.h"
#include "cxcore/CxloggerInterface.h"
#include "locker_sync/LockerSync.h"
#include "support/Emulator.h"
#include "support/MountedLocker.h"
#include "support/SyncUser.h"
#include "tests/mount/ScopedMount.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChanged = 100;
// The FUSE server's loops and its io_uring queues' helpers.
constexpr std::array<std::string_view, 2> kFuseThreads = {"cx-fuse-loop", "cx-fuse-ring"};

// Seconds in user space and in the kernel.
struct Cpu {
    double user = 0;
    double system = 0;
    double total() const { return user + system; }
    Cpu operator-(const Cpu& other) const { return {user - other.user, system - other.system}; }
    Cpu& operator+=(const Cpu& other) {
        user += other.user;
        system += other.system;
        return *this;
    }
};

Cpu processCpu() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto toSeconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return {toSeconds(usage.ru_utime), toSeconds(usage.ru_stime)};
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// User and system time in a /proc stat line (clock ticks).
Cpu cpuOfStat(const std::string& text) {
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    Cpu cpu;
    const double tick = double(::sysconf(_SC_CLK_TCK));
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            cpu.user = double(std::stoull(field)) / tick;
        } else if (i == 15) {
            cpu.system = double(std::stoull(field)) / tick;
        }
    }
    return cpu;
}

double cpuSecondsOf(long pid) {
    return cpuOfStat(readFile("/proc/" + std::to_string(pid) + "/stat")).total();
}

std::set<std::string> threadIds() {
    std::set<std::string> ids;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        ids.insert(task.path().filename().string());
    }
    return ids;
}

// CPU of this process's living threads other than the FUSE server's: those the mount started
// (the thread that serves the mount among them) and the loops and queue helpers the server adds
// later, which carry their names. The sync's threads (its caller and the task pool) live through a sync; the
// server's loops come and go, so their share is the rest of the process's CPU.
Cpu syncThreadsCpu(const std::set<std::string>& mountThreads) {
    Cpu total;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        auto name = readFile(task.path() / "comm");
        if (!name.empty() && name.back() == '\n') {
            name.pop_back();
        }
        if (std::ranges::find(kFuseThreads, name) == kFuseThreads.end() &&
            !mountThreads.contains(task.path().filename().string())) {
            total += cpuOfStat(readFile(task.path() / "stat"));
        }
    }
    return total;
}

long emulatorPid(const fs::path& infoFile) {
    std::ifstream info(infoFile);
    std::string line;
    while (std::getline(info, line)) {
        if (line.starts_with("pid=")) {
            return std::stol(line.substr(4));
        }
    }
    throw std::runtime_error("the emulator's info file names no pid");
}

struct Measured {
    double wall = 0;
    double contextWall = 0;  // opening the journal and reading the tree
    double syncWall = 0;
    Cpu syncCpu;
    Cpu fuseCpu;
    double emulatorCpu = 0;
    long peakMiB = 0;
    std::size_t entries = 0;
    std::size_t requests = 0;
    std::size_t connections = 0;
    std::size_t resumed = 0;
    std::string fuseRequests;
};

void printSync(const char* name, const Measured& m, std::size_t files) {
    std::printf("%-16s %8.2f s %9.1f files/s, %zu entries, peak %ld MiB\n", name, m.wall,
                double(files) / m.wall, m.entries, m.peakMiB);
    std::printf("  wall: context %.2f s, sync %.2f s, the rest (freeing) %.2f s\n", m.contextWall,
                m.syncWall, m.wall - m.contextWall - m.syncWall);
    const auto share = [](const Cpu& cpu) {
        return cpu.total() > 0 ? 100 * cpu.system / cpu.total() : 0.0;
    };
    std::printf(
        "  CPU: sync %.2f s (%.3f ms/file, %.0f%% in the kernel), FUSE server %.2f s (%.3f "
        "ms/file, %.0f%% in the kernel), emulator %.2f s\n",
        m.syncCpu.total(), 1e3 * m.syncCpu.total() / double(files), share(m.syncCpu),
        m.fuseCpu.total(), 1e3 * m.fuseCpu.total() / double(files), share(m.fuseCpu),
        m.emulatorCpu);
    std::printf("  %zu requests over %zu TLS connections (%zu of them resumed a session)\n",
                m.requests, m.connections, m.resumed);
    if (!m.fuseRequests.empty()) {
        std::printf("  FUSE requests: %s\n", m.fuseRequests.c_str());
    }
    std::fflush(stdout);
}

void runOne(std::size_t count, std::uint64_t size, int repeats, const fs::path& scratch,
            long emulatorProcess) {
    const auto& emu = cxtest::Emulator::instance();
    synctest::SyncUser user;
    const auto locker = user.createLocker(synctest::rootOnlyTree());
    const auto here = scratch / std::to_string(count);
    const e2e::LockerPlace place{here / "cipher", here / "mnt", lockerfs_test::randomKey()};
    std::printf("== %zu files of %llu KiB\n", count, static_cast<unsigned long long>(size >> 10));
    {
        const auto before = threadIds();
        const e2e::MountedLocker mounted(place);
        std::set<std::string> mountThreads;
        std::ranges::set_difference(threadIds(), before,
                                    std::inserter(mountThreads, mountThreads.end()));
        const cxfs::AbsolutePath root(place.mountPoint.string());
        const auto fileOf = [&](std::size_t i) {
            return place.mountPoint / ("d" + std::to_string(i / 100)) / ("f" + std::to_string(i));
        };
        // Folders of 100 files, as photos or documents usually lie.
        const auto written = cxbench::seconds([&] {
            for (std::size_t i = 0; i < count; ++i) {
                if (i % 100 == 0) {
                    fs::create_directories(fileOf(i).parent_path());
                }
                cxbench::writeRandomFile(fileOf(i), size, i + 1);
            }
        });
        std::printf("wrote them into the mount in %.2f s\n", written);

        long lastId = 0;
        // Counted by the emulator: the log itself, fetched here, would weigh on this process's
        // memory more than the sync does.
        const auto countSince = [&] {
            auto counts = emu.controlGet("/_emulator/connections?user_id=" + user.userId +
                                         "&since=" + std::to_string(lastId));
            lastId = counts.at("last_id").get<long>();
            return counts;
        };
        countSince();
        FuseRequestCounter fuseRequests(place.mountPoint);
        const auto measure = [&](Measured& m) {
            fuseRequests.sinceLast();
            const auto cpu = processCpu();
            const auto syncThreads = syncThreadsCpu(mountThreads);
            const auto emulatorCpu = cpuSecondsOf(emulatorProcess);
            cxbench::resetPeakRss();
            m.wall = cxbench::seconds([&] {
                std::shared_ptr<cxcore::sync::LockerData> context;
                m.contextWall = cxbench::seconds([&] {
                    context = std::make_shared<cxcore::sync::LockerData>(locker, root, user.account,
                                                                         user.vaults, user.cloud);
                });
                m.syncWall = cxbench::seconds([&] {
                    m.entries = cxcore::sync::lockerSync(user.cloud, context, nullptr).files.size();
                });
            });
            m.peakMiB = cxbench::peakRssMiB();
            m.syncCpu = syncThreadsCpu(mountThreads) - syncThreads;
            m.fuseCpu = processCpu() - cpu - m.syncCpu;
            m.emulatorCpu = cpuSecondsOf(emulatorProcess) - emulatorCpu;
            const auto counts = countSince();
            m.requests = counts.at("requests").get<std::size_t>();
            m.connections = counts.at("connections").get<std::size_t>();
            m.resumed = counts.at("resumed").get<std::size_t>();
            if (fuseRequests.available()) {
                m.fuseRequests = fuseRequests.sinceLast();
            }
        };
        Measured first;
        measure(first);
        printSync("first sync:", first, count);
        // Further no-change syncs show the spread and help a profiler see that phase.
        for (int i = 0; i < repeats; ++i) {
            Measured unchanged;
            measure(unchanged);
            printSync("no-change sync:", unchanged, count);
        }
        // Spread over the folders, as a user's edits would be.
        const auto step = std::max<std::size_t>(1, count / kChanged);
        std::size_t changedFiles = 0;
        for (std::size_t i = 0; i < count && changedFiles < kChanged; i += step, ++changedFiles) {
            cxbench::writeRandomFile(fileOf(i), size, count + i + 1);
        }
        Measured changed;
        measure(changed);
        printSync(("sync of " + std::to_string(changedFiles) + " changed:").c_str(), changed,
                  count);
    }
    for (const auto& folder : {place.cipher, place.mountPoint}) {
        fs::remove_all(folder);
    }
}

}  // namespace

int main(int argc, char** argv) try {
    const auto sizes = cxbench::counts(argc > 1 ? argv[1] : "10000,20000");
    const std::uint64_t size = (argc > 2 ? std::stoull(argv[2]) : 4) << 10;
    const int repeats = argc > 3 ? std::max(1, std::stoi(argv[3])) : 1;
    if (const char* log = std::getenv("COFFERIX_BENCH_LOG"); log != nullptr && *log != '\0') {
        if (!cxcore::CxloggerInterface::initialize(std::string(log), false)) {
            throw std::runtime_error("the log could not be set up");
        }
    }
    const fs::path scratch = fs::path(CX_BENCH_SCRATCH) / "locker-sync";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const cxbench::ScopedEmulator emulator(CX_SERVICES_DIR, scratch / "emulator");
    ::setenv("COFFERIX_EMULATOR_INFO", emulator.infoFile().c_str(), 1);
    const auto emulatorProcess = emulatorPid(emulator.infoFile());
    for (const auto count : sizes) {
        runOne(count, size, repeats, scratch, emulatorProcess);
    }
    // The emulator's state stays until the next run; it is still serving here.
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    return 1;
}
