// A mount and a forced unmount through the runtime locker against the same through the bare
// exported calls, in interleaved rounds. Both wait for the volume the same way (the mount
// table's watcher), so the figure is what the locker adds: its preparation, the mount point's
// making and removal, its threads and the main-queue hops. Ratio = bare time / locker time
// (1.0 = no cost). Needs FUSE (root, or /dev/fuse with fusermount3).
//
//   cofferix_lockers_bench [ROUNDS]

#include <sys/random.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "VexoLogger/Logger.h"
#include "dispatch/testing/MainLoop.h"
#include "include/lockerfs.h"
#include "lockers/runtime/LockerFsCalls.h"
#include "lockers/testing/RuntimeHarness.h"
#include "mountwatch/MountWatcher.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "lockers bench: %s\n", what);
    std::exit(1);
}

double bareRound(mountwatch::MountWatcher& watcher, const std::string& cipher,
                 const std::string& point) {
    std::vector<uint8_t> key(32);
    if (::getrandom(key.data(), key.size(), 0) != 32) {
        fail("getrandom");
    }
    const std::string mounter = COFFERIX_BENCH_MOUNTER_DIR;
    const auto start = Clock::now();
    ::mkdir(point.c_str(), 0700);
    int32_t code = -1;
    std::thread serving([&] {
        code =
            mountLockerfs(cipher.data(), cipher.size(), point.data(), point.size(), "", 0, "bench",
                          5, 0, key.data(), 32, 32, 1, mounter.data(), mounter.size(), 0);
    });
    if (!dispatch::testing::runMainUntil([&] { return watcher.lists(point, "fuse.lockerfs"); })) {
        fail("the bare mount did not appear");
    }
    // Served: the first look waits for the server's start.
    struct stat info {};
    ::stat(point.c_str(), &info);
    unmountLockerfsForce(point.data(), point.size());
    serving.join();
    ::rmdir(point.c_str());
    const double took = since(start);
    if (code != 0) {
        fail("the bare mount failed");
    }
    return took;
}

double lockerRound(lockerstest::RuntimeHarness& h) {
    const auto start = Clock::now();
    h.startMount();
    if (!dispatch::testing::runMainUntil(
            [&] { return h.locker->state() == cofferix::LockerState::mounted; })) {
        fail("the locker did not mount");
    }
    struct stat info {};
    ::stat(h.locker->mountedPath().toLocal8Bit().constData(), &info);
    h.locker->unmount(true);
    if (!dispatch::testing::runMainUntil(
            [&] { return h.locker->state() == cofferix::LockerState::unmounted; })) {
        fail("the locker did not unmount");
    }
    return since(start);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    lockerstest::RuntimeHarness h;
    const std::string cipher = h.folder.toLocalFile().toStdString() + "/encrypted";
    QDir().mkpath(QString::fromStdString(cipher));
    auto c = h.collaborators();
    c.fs = cofferix::LockerFsExports::shared();
    c.mounterFolder = COFFERIX_BENCH_MOUNTER_DIR;
    h.watcher = std::make_shared<mountwatch::MountWatcher>();
    c.mountWatcher = h.watcher;
    h.locker = cofferix::Locker::create(h.folder, std::nullopt, h.type, c);
    const std::string barePoint = h.root + "/.bare.locker";

    std::vector<double> bare;
    std::vector<double> locker;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        bare.push_back(bareRound(*h.watcher, cipher, barePoint));
        locker.push_back(lockerRound(h));
        ratios.push_back(bare.back() / locker.back());
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("%d rounds of a mount and a forced unmount\n", rounds);
    std::printf("bare exports   median %8.2f ms\n", median(bare) * 1e3);
    std::printf("through Locker median %8.2f ms\n", median(locker) * 1e3);
    std::printf("ratio (bare / Locker): median %.3f, min %.3f, max %.3f\n", median(ratios),
                ratios.front(), ratios.back());
    return 0;
}
