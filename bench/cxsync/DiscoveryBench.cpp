// Local change discovery over a locker whose journal and attributes are already in step with the
// disk, on a plain ext4 folder and through a mounted locker: files per second of the best of the
// rounds (the machine is shared, so single runs are noisy), and the content reads, which must be
// none. Aim: the locker within 3x of ext4.
//
// Usage: cxsync_discovery_bench [files (default 10000)] [scratch folder]
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cxfs/FileInfo.h"
#include "cxfs/FileOperations.h"
#include "cxuuid/Uuid.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/discovery/local/LocalDiscoverySeams.h"
#include "sync/journal/DelayedJournal.h"
#include "sync/util/filesystem_helper/FilesystemHelper.h"
#include "tests/mount/ScopedMount.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Builds the same synced tree twice, once in a plain folder and once inside a mount, and times
// discovery over each. makeLocker writes the files and passes each entry to syncEntry, which puts
// matching data in the attributes and the journal; the Locker it returns carries a newly opened
// journal. measure runs discovery on that Locker and throws if it reports work to do. main
// finishes the plain side before the mount exists, then compares the two rates.
constexpr std::size_t kDefaultFiles = 10000;
// With ten folders to a group, a full group holds 1000 files. File 12345 is in folder 123, which
// is group0012/folder03.
constexpr std::size_t kFilesPerFolder = 100;
constexpr std::size_t kFoldersPerGroup = 10;
constexpr std::int64_t kSyncedTime = 1600000000;
constexpr int kRounds = 3;
constexpr double kAimRatio = 3.0;

// files counts the files alone, so the rates are per file although the folders are synced entries
// too.
struct Locker {
    cxfs::AbsolutePath root;
    std::shared_ptr<cxsync::journal::Journal> journal;
    std::size_t files = 0;
};

// Records an entry as a finished sync leaves it: identity in its attribute, an old time, and a
// journal record holding the same.
void syncEntry(cxsync::journal::Journal& journal, const cxuuid::LockerID& lockerId,
               const cxfs::AbsolutePath& root, const cxfs::AbsolutePath& path) {
    // The entry must already exist on disk, since its size, type and local ID are read from there.
    auto info = cxfs::FileInfo::fromPath(path);
    // One fresh ID goes into both the attribute and the journal record; two different ones would
    // put them out of step.
    const auto nodeId = cxuuid::NodeID(cxuuid::makeUuidV4());
    cxsync::updateVexoAttributes(info, cxfs::VexoID(lockerId, nodeId), cxfs::PinState::Unspecified,
                                 info.size, kSyncedTime);
    const auto relative = cxfs::RelativePath::create(path, root);
    if (info.isDirectory()) {
        // A directory is recorded with size 0 whatever the disk reports, and without a content
        // hash or cloud ID.
        journal.set_file_record(cxsync::journal::FileRecord(
            relative, nodeId, cxsync::FileSize(0), info.localId, kSyncedTime,
            cxsync::NodeType::directory, std::nullopt, std::nullopt));
        return;
    }
    // The hash is computed directly here, not through the seam that measure installs, so set-up
    // reads do not show up in contentReads.
    journal.set_file_record(cxsync::journal::FileRecord::createFile(
        relative, nodeId, info.size, info.localId, kSyncedTime, cxfs::calculateSha1(path),
        cxsync::RemoteUrl(cxuuid::CloudFileID(cxuuid::makeUuidV4()))));
}

// Folders of folders of files; every entry synced. The journal stays on the root disk.
Locker makeLocker(const fs::path& root, const fs::path& journals, std::size_t files) {
    // Each call makes its own locker ID, which names the journal file, marks the entries and opens
    // the journal again at the end, so it has to be the same in all three places.
    const auto lockerId = cxuuid::LockerID(cxuuid::makeUuidV4());
    const cxfs::AbsolutePath rootPath(root.string());
    cxsync::common::createHiddenSyncDirectory(rootPath);
    fs::create_directories(journals);
    const auto file =
        cxfs::AbsolutePath(journals.string()) / cxsync::journal::Journal::generateDbName(lockerId);
    {
        // The block ends the writer's life before the journal is opened again for the return
        // value, so the rounds work on a separate object over the committed file.
        cxsync::journal::DelayedJournal writer(file, lockerId);
        // Has to come before the first record; the matching commitDelayedChanges follows the last
        // one, so the whole tree goes in as one batch.
        writer.initDelay();
        for (std::size_t i = 0; i < files; ++i) {
            const auto folder = i / kFilesPerFolder;
            const auto group = root / fmt::format("group{:04}", folder / kFoldersPerGroup);
            const auto directory = group / fmt::format("folder{:02}", folder % kFoldersPerGroup);
            // create_directory makes one level only, so the group must come before its folder. At
            // i = 1000 this makes group0001, and the next step makes folder00 inside it.
            if (i % (kFilesPerFolder * kFoldersPerGroup) == 0) {
                fs::create_directory(group);
            }
            if (i % kFilesPerFolder == 0) {
                fs::create_directory(directory);
            }
            const auto path = directory / fmt::format("file{:06}.txt", i);
            std::FILE* out = std::fopen(path.c_str(), "w");
            if (out == nullptr) {
                throw std::runtime_error("cannot create " + path.string());
            }
            std::fprintf(out, "content of file %zu\n", i);
            std::fclose(out);
            syncEntry(writer, lockerId, rootPath, cxfs::AbsolutePath(path.string()));
            // Creating a file changes its directory's modification time, so a folder is synced
            // only after its last file. The second condition closes a part-filled folder: with 250
            // files, the third folder is synced at i = 249.
            if ((i + 1) % kFilesPerFolder == 0 || i + 1 == files) {
                syncEntry(writer, lockerId, rootPath, cxfs::AbsolutePath(directory.string()));
            }
            // Groups follow the same rule one level up, after their last folder has been made and
            // synced.
            if ((i + 1) % (kFilesPerFolder * kFoldersPerGroup) == 0 || i + 1 == files) {
                syncEntry(writer, lockerId, rootPath, cxfs::AbsolutePath(group.string()));
            }
        }
        writer.commitDelayedChanges();
    }
    return {rootPath, std::make_shared<cxsync::journal::Journal>(file, lockerId), files};
}

// Both fields keep the highest value seen, so a single round that reads contents shows in the
// result even if another round was faster.
struct Measured {
    double filesPerSecond = 0;
    int contentReads = 0;
};

Measured measure(const Locker& locker) {
    Measured best;
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<int> reads{0};
        cxsync::LocalDiscoverySeams seams;
        // Still returns the real hash, so discovery gets a true answer if it asks for one. The
        // counter is atomic so that calls from several threads would all be counted.
        seams.hashContent = [&reads](const cxfs::AbsolutePath& path) {
            ++reads;
            return cxfs::calculateSha1(path);
        };
        const auto start = Clock::now();
        auto [tasks, pinStatePaths, complete] =
            cxsync::discoverLocalUpdates(locker.root, {}, locker.journal, seams).get();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // A task or an incomplete run means that the tree was not in step, and its time would then
        // describe different work. The exception reaches main, which exits with 1.
        if (!tasks.empty() || !complete) {
            throw std::runtime_error(fmt::format("an unchanged locker gave {} tasks (complete: {})",
                                                 tasks.size(), complete));
        }
        best.filesPerSecond = std::max(best.filesPerSecond, locker.files / seconds);
        best.contentReads = std::max(best.contentReads, reads.load());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // strtoull gives 0 for text that does not start with a number, so the check below catches
        // "abc" as well as "0".
        const std::size_t files = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : kDefaultFiles;
        if (files == 0) {
            throw std::invalid_argument("the number of files must be a positive number");
        }
        const fs::path base = fs::absolute(argc > 2 ? argv[2] : "cxsync-discovery-bench");
        // Whatever the scratch path already holds is deleted here, and the folder goes again after
        // a successful run, so it must not name a folder with anything to keep.
        fs::remove_all(base);
        fs::create_directories(base / "plain");

        // Hands the step's result through, so a step has to return a value. The flush makes each
        // time visible before the next long step starts.
        auto timed = [](const char* what, auto&& step) {
            const auto start = Clock::now();
            auto result = step();
            std::printf("  (%s: %.1f s)\n", what,
                        std::chrono::duration<double>(Clock::now() - start).count());
            std::fflush(stdout);
            return result;
        };
        // The journals lie beside the tree, not in it, so discovery does not come across them.
        const auto plainLocker = timed("ext4 set-up", [&] {
            return makeLocker(base / "plain", base / "journals-plain", files);
        });
        const Measured plain = timed("ext4 rounds", [&] { return measure(plainLocker); });
        // Declared outside the block because the mount ends with it, while the figures are needed
        // afterwards.
        Measured mounted;
        {
            // Declared before mountedLocker and so destroyed after it: the journal is released
            // first, then the mount, and only later is the scratch folder removed.
            lockerfs_test::ScopedMount mount((base / "cipher").string(), (base / "mnt").string(),
                                             lockerfs_test::randomKey());
            const auto mountedLocker = timed("locker set-up", [&] {
                return makeLocker(mount.path(), base / "journals-mounted", files);
            });
            mounted = timed("locker rounds", [&] { return measure(mountedLocker); });
        }
        // Above 1 the locker is slower: 300000 against 120000 files/s gives 2.5, which meets the
        // aim.
        const double ratio = plain.filesPerSecond / mounted.filesPerSecond;
        std::printf("local change discovery of %zu unchanged files (journal and tree in step)\n",
                    files);
        std::printf("  ext4            %12.0f files/s  content reads: %d (aim: 0)\n",
                    plain.filesPerSecond, plain.contentReads);
        std::printf("  mounted locker  %12.0f files/s  content reads: %d (aim: 0)\n",
                    mounted.filesPerSecond, mounted.contentReads);
        std::printf("  ext4 / locker   %12.2fx  (aim: at most %.1fx) %s\n", ratio, kAimRatio,
                    ratio <= kAimRatio ? "met" : "MISSED");
        std::fflush(stdout);
        fs::remove_all(base);
        // Only content reads decide the exit code here; a missed ratio is printed but still exits
        // with 0.
        return plain.contentReads == 0 && mounted.contentReads == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
}
