// A first sync of many small files in a freshly mounted locker against a fresh local emulator,
// then a sync with nothing changed. Prints files/s of both, and the client's CPU time (this
// process: sync and the locker's FUSE server) and the emulator's against the first sync's wall
// time. Usage: cxcore_locker_sync_bench [files] [KiB per file] [no-change syncs] (default
// 10000 4 1).
// Aims: the first sync limited by the emulator (client CPU under half of wall); the no-change
// sync of 10,000 files under 2 s.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "BenchSupport.h"
#include "context/LockerData.h"
#include "locker_sync/LockerSync.h"
#include "support/MountedLocker.h"
#include "support/SyncUser.h"
#include "tests/mount/ScopedMount.h"

namespace {

namespace fs = std::filesystem;

double processCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto toSeconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

// User and system time of another process, from /proc (clock ticks).
double cpuSecondsOf(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) {
            ticks += std::stoull(field);
        }
    }
    return double(ticks) / double(::sysconf(_SC_CLK_TCK));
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
    double clientCpu = 0;
    double emulatorCpu = 0;
    std::size_t files = 0;
};

}  // namespace

int main(int argc, char** argv) try {
    const std::size_t count = argc > 1 ? std::stoull(argv[1]) : 10000;
    const std::uint64_t size = (argc > 2 ? std::stoull(argv[2]) : 4) << 10;
    const int repeats = argc > 3 ? std::max(1, std::stoi(argv[3])) : 1;
    const fs::path scratch = fs::path(CX_BENCH_SCRATCH) / "locker-sync";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const cxbench::ScopedEmulator emulator(CX_SERVICES_DIR, scratch / "emulator");
    ::setenv("COFFERIX_EMULATOR_INFO", emulator.infoFile().c_str(), 1);
    const auto emulatorProcess = emulatorPid(emulator.infoFile());

    synctest::SyncUser user;
    const auto locker = user.createLocker(synctest::rootOnlyTree());
    const e2e::LockerPlace place{scratch / "cipher", scratch / "mnt", lockerfs_test::randomKey()};
    Measured first;
    Measured unchanged;
    {
        const e2e::MountedLocker mounted(place);
        const cxfs::AbsolutePath root(place.mountPoint.string());
        // Folders of 100 files, as photos or documents usually lie.
        const auto written = cxbench::seconds([&] {
            for (std::size_t i = 0; i < count; ++i) {
                const auto folder = place.mountPoint / ("d" + std::to_string(i / 100));
                if (i % 100 == 0) {
                    fs::create_directories(folder);
                }
                cxbench::writeRandomFile(folder / ("f" + std::to_string(i)), size, i + 1);
            }
        });
        std::printf("wrote %zu files of %llu KiB into the mount in %.2f s\n", count,
                    static_cast<unsigned long long>(size >> 10), written);

        const auto measure = [&](Measured& m) {
            const auto cpu = processCpuSeconds();
            const auto emulatorCpu = cpuSecondsOf(emulatorProcess);
            m.wall = cxbench::seconds([&] {
                const auto context = std::make_shared<cxcore::sync::LockerData>(
                    locker, root, user.account, user.vaults, user.cloud);
                const auto result = cxcore::sync::lockerSync(user.cloud, context, nullptr);
                m.files = result.files.size();
            });
            m.clientCpu = processCpuSeconds() - cpu;
            m.emulatorCpu = cpuSecondsOf(emulatorProcess) - emulatorCpu;
        };
        measure(first);
        std::printf("first sync:     %8.2f s %9.1f files/s (%zu entries in the result)\n",
                    first.wall, double(count) / first.wall, first.files);
        std::printf(
            "  client CPU %.2f s = %.0f%% of wall (aim: under 50%%); emulator CPU %.2f s = "
            "%.0f%% of wall\n",
            first.clientCpu, 100 * first.clientCpu / first.wall, first.emulatorCpu,
            100 * first.emulatorCpu / first.wall);
        std::fflush(stdout);
        // Further no-change syncs only help a profiler see that phase; the last one is shown.
        for (int i = 0; i < repeats; ++i) {
            measure(unchanged);
        }
    }
    std::printf("no-change sync: %8.2f s %9.1f files/s (%zu entries; aim: under 2 s)\n",
                unchanged.wall, double(count) / unchanged.wall, unchanged.files);
    std::printf("  client CPU %.2f s, emulator CPU %.2f s\n", unchanged.clientCpu,
                unchanged.emulatorCpu);
    // The emulator's state stays until the next run; it is still serving here.
    for (const auto& folder : {place.cipher, place.mountPoint}) {
        fs::remove_all(folder);
    }
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    return 1;
}
