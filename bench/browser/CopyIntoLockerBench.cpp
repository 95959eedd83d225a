// The browser's copy into a mounted locker (copyItemsInBackground) against
// std::filesystem::copy of the same sources into the same mount, in the same run: one file of
// 256 MiB and a folder of 2,000 files of 4 KiB. Ratio = plain time / browser time (1.0 = no
// cost; the aim is at least 0.9 each). Needs FUSE (root, or /dev/fuse with fusermount3); run
// by hand, not by the tests.
//
//   cofferix_browser_bench

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "browser/files/FileOperations.h"
#include "browser/files/FileUtilities.h"
#include "browser/testing/MountedLockers.h"
#include "dispatch/testing/MainLoop.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void writeRandom(const fs::path& path, std::size_t size, unsigned seed) {
    std::mt19937_64 generator(seed);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t word = generator();
        std::memcpy(bytes.data() + i, &word, 8);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

class CopyIntoLocker : public browsertest::MountedLockers {
protected:
    double browserCopy(const fs::path& source, const fs::path& folder) {
        fs::create_directories(folder);
        bool done = false;
        bool succeeded = false;
        const auto start = Clock::now();
        cofferix::copyItemsInBackground({cofferix::fileUrl(source)}, cofferix::fileUrl(folder), {},
                                        {}, false,
                                        [&](const cofferix::FileOperationResult& result) {
                                            succeeded = result.succeeded();
                                            done = true;
                                        });
        EXPECT_TRUE(
            dispatch::testing::runMainUntil([&] { return done; }, std::chrono::minutes(10)));
        EXPECT_TRUE(succeeded);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    static double plainCopy(const fs::path& source, const fs::path& folder) {
        fs::create_directories(folder);
        const auto start = Clock::now();
        fs::copy(source, folder / source.filename(), fs::copy_options::recursive);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

TEST_F(CopyIntoLocker, PrintsTheRatios) {
    mountLockers(1);
    ASSERT_FALSE(HasFatalFailure());
    const fs::path sources = plainFolder("sources");
    writeRandom(sources / "big.bin", 256u << 20, 1);
    fs::create_directory(sources / "small");
    for (int i = 0; i < 2000; ++i) {
        writeRandom(sources / "small" / ("f" + std::to_string(i)), 4096, 2 + i);
    }
    for (const char* item : {"big.bin", "small"}) {
        // Interleaved, plain first and last, so that neither side gets only a warm cache.
        const double plainFirst = plainCopy(sources / item, mountPoint(0) / "plain1");
        const double browser = browserCopy(sources / item, mountPoint(0) / "browser");
        const double plainLast = plainCopy(sources / item, mountPoint(0) / "plain2");
        const double plain = (plainFirst + plainLast) / 2;
        std::printf("%-8s plain %.3f s, browser copy %.3f s, ratio %.2f\n", item, plain, browser,
                    plain / browser);
    }
}

}  // namespace
