// Mounts fresh lockers, each with a random volume key that exists only in memory, and serves
// them until they are unmounted or the process gets SIGINT/SIGTERM (the library unmounts them
// and ends the process with status 15).
//
//   lockerfs-mount CIPHERDIR MOUNTPOINT [CIPHERDIR MOUNTPOINT ...]

#include <sys/random.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "include/lockerfs.h"
#include "tools/MountInfo.h"

using lockerfs_tools::isLockerMounted;

int main(int argc, char** argv)
{
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: %s CIPHERDIR MOUNTPOINT [CIPHERDIR MOUNTPOINT ...]\n", argv[0]);
        return 2;
    }
    struct Locker {
        std::string cipherdir, mountpoint;
        std::atomic<int32_t> result{-1};
    };
    std::deque<Locker> lockers;
    for (int i = 1; i < argc; i += 2) {
        std::error_code ec;
        Locker& l = lockers.emplace_back();
        l.cipherdir = std::filesystem::absolute(argv[i], ec).lexically_normal().string();
        l.mountpoint = std::filesystem::absolute(argv[i + 1], ec).lexically_normal().string();
        if (!l.mountpoint.empty() && l.mountpoint.back() == '/')
            l.mountpoint.pop_back();
        std::filesystem::create_directories(l.cipherdir, ec);
        ::chmod(l.cipherdir.c_str(), 0700);
        if (!std::filesystem::is_empty(l.cipherdir, ec)) {
            // Its key is gone with the run that made it; it would never decrypt.
            std::fprintf(stderr, "%s is not empty: give a fresh folder for a new locker\n",
                         l.cipherdir.c_str());
            return 2;
        }
    }

    std::vector<std::thread> threads;
    for (auto& l : lockers) {
        threads.emplace_back([&l] {
            std::vector<uint8_t> key(32);
            if (::getrandom(key.data(), key.size(), 0) != static_cast<ssize_t>(key.size())) {
                std::fprintf(stderr, "no random key\n");
                return;
            }
            const char* name = "Locker";
            l.result = mountLockerfs(l.cipherdir.data(), static_cast<int64_t>(l.cipherdir.size()),
                                     l.mountpoint.data(), static_cast<int64_t>(l.mountpoint.size()),
                                     "", 0, name, static_cast<int64_t>(std::strlen(name)), 0,
                                     key.data(), static_cast<int64_t>(key.size()),
                                     static_cast<int64_t>(key.size()), 1, "", 0, 0);
        });
    }
    for (auto& l : lockers) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!isLockerMounted(l.mountpoint) && l.result < 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (isLockerMounted(l.mountpoint))
            std::printf("mounted: %s (cipher folder %s)\n", l.mountpoint.c_str(), l.cipherdir.c_str());
        std::fflush(stdout);
    }
    for (auto& t : threads)
        t.join();
    int rc = 0;
    for (const auto& l : lockers) {
        if (l.result != 0) {
            std::fprintf(stderr, "%s: mount ended with %d\n", l.mountpoint.c_str(), l.result.load());
            rc = 1;
        }
    }
    return rc;
}
