// filesystemSnapshot of a 100,000-entry tree ten levels deep, on a plain ext4 folder and through
// a mounted locker. Directories form a binary tree nine levels deep; files are spread over all of
// them, so the files of the deepest folders lie at level ten. The best of the rounds is printed
// (the machine is shared, so single runs are noisy). Aim: the locker within 3x of ext4.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sync/scan/FilesystemSnapshot.h"
#include "tests/mount/ScopedMount.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 100000;
constexpr int kDirectoryLevels = 9;
constexpr int kRounds = 3;
constexpr double kAimRatio = 3.0;

// Returns the number of entries made.
std::size_t makeTree(const fs::path& root) {
    std::vector<fs::path> directories;
    std::vector<fs::path> level = {root};
    for (int depth = 0; depth < kDirectoryLevels; ++depth) {
        std::vector<fs::path> next;
        for (const auto& parent : level) {
            for (int i = 0; i < 2; ++i) {
                next.push_back(parent / fmt::format("dir{}", i));
                fs::create_directory(next.back());
                directories.push_back(next.back());
            }
        }
        level = std::move(next);
    }
    const std::size_t files = kEntries - directories.size();
    for (std::size_t i = 0; i < files; ++i) {
        const auto path = directories[i % directories.size()] / fmt::format("file{:06}.txt", i);
        std::FILE* out = std::fopen(path.c_str(), "w");
        if (out == nullptr) {
            throw std::runtime_error("cannot create " + path.string());
        }
        std::fputs("x", out);
        std::fclose(out);
    }
    return directories.size() + files;
}

// Entries per second of the best round.
double measure(const fs::path& root, std::size_t expected) {
    double best = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        const auto listed =
            cxsync::filesystemSnapshot(cxfs::AbsolutePath(root.string()), cxsync::kUnlimitedDepth);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (listed.size() != expected) {
            throw std::runtime_error(
                fmt::format("listed {} of {} entries", listed.size(), expected));
        }
        best = std::max(best, static_cast<double>(listed.size()) / seconds);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const fs::path base = fs::absolute(argc > 1 ? argv[1] : "cxsync-snapshot-bench");
        fs::remove_all(base);
        fs::create_directories(base / "plain");

        const std::size_t entries = makeTree(base / "plain");
        const double plain = measure(base / "plain", entries);

        double mounted = 0;
        {
            lockerfs_test::ScopedMount mount((base / "cipher").string(), (base / "mnt").string(),
                                             lockerfs_test::randomKey());
            makeTree(mount.path());
            mounted = measure(mount.path(), entries);
        }
        fs::remove_all(base);

        const double ratio = plain / mounted;
        std::printf("filesystemSnapshot of %zu entries, %d levels\n", entries,
                    kDirectoryLevels + 1);
        std::printf("  ext4            %12.0f entries/s\n", plain);
        std::printf("  mounted locker  %12.0f entries/s\n", mounted);
        std::printf("  ext4 / locker   %12.2fx  (aim: at most %.1fx) %s\n", ratio, kAimRatio,
                    ratio <= kAimRatio ? "met" : "MISSED");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
}
