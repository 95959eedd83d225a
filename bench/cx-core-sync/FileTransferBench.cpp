// Pushes and pulls locker files through the sync's file transaction against a fresh local
// emulator: many small files, then one large file, whose pull is set against the bare download
// of the same object. Prints MB/s, files/s and the peak memory of each phase.
// Usage: cxcore_sync_transfer_bench [files] [KiB per file] [MiB of the large file]
// (default 100 100 64; the full run is 1000 100 2048). Aims: the large pull within 2x of the
// bare download; peak memory independent of the file size.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "context/LockerData.h"
#include "cxcs/v1/Download.h"
#include "cxfs/FileInfo.h"
#include "cxfs/FileOperations.h"
#include "cxutil/Progress.h"
#include "support/SyncUser.h"
#include "sync/journal/Journal.h"
#include "sync/offload/OffloadHelper.h"
#include "transfer/FileTransaction.h"

namespace {

namespace fs = std::filesystem;

// The peak counts from the reset at the start of the phase and includes memory the process already
// held then.
struct Phase {
    double seconds = 0;
    long peakMiB = 0;
};

// Both lists name the same files in the same order. pulled stays empty until offloadAll fills it
// from the finished pushes.
struct Files {
    std::vector<std::shared_ptr<cxsync::AddLocalTask>> pushed;
    std::vector<std::shared_ptr<cxsync::UpdateRemoteTask>> pulled;
};

Phase measure(const std::function<void()>& work) {
    cxbench::resetPeakRss();
    Phase phase;
    phase.seconds = cxbench::seconds(work);
    phase.peakMiB = cxbench::peakRssMiB();
    return phase;
}

// Takes files through a fixed order: create, push, offloadAll, pull. The later steps use what the
// earlier ones left in the tasks, the folder and the journal.
class Bench {
public:
    // Members are initialised in the order they are declared, so m_user exists when m_locker asks
    // it for a new locker. The folder is made before the context and the transaction receive it.
    explicit Bench(const fs::path& scratch)
        : m_folder(cxfs::AbsolutePath((scratch / "locker").string())),
          m_locker(m_user.createLocker(synctest::rootOnlyTree())) {
        fs::create_directories(m_folder.native());
        m_context = std::make_shared<cxcore::sync::LockerData>(m_locker, m_folder, m_user.account,
                                                               m_user.vaults, m_user.cloud);
        m_transaction = cxcore::sync::FileTransaction::create(m_context, m_user.cloud);
    }

    // Local files as change detection hands them over: content, checksum, an add task.
    Files create(const std::string& folder, std::size_t count, std::uint64_t size) {
        fs::create_directories(m_folder.native() / folder);
        Files files;
        for (std::size_t i = 0; i < count; ++i) {
            const auto path = m_folder / cxfs::RelativePath(folder + "/f" + std::to_string(i));
            // The seed moves on with each file, across calls too: with the defaults the small
            // files take seeds 1 to 100 and the large one 101.
            cxbench::writeRandomFile(path.native(), size, m_seed++);
            // The checksum is computed here, outside the timed phases, so the push figures do not
            // include this pass over the file.
            files.pushed.push_back(
                cxsync::AddLocalTask::create(m_locker, m_folder, cxfs::FileInfo::fromPath(path),
                                             cxfs::calculateSha1(path), std::nullopt));
        }
        return files;
    }

    // Pushes one file after another, so files/s is the rate of a single sequence.
    void push(const Files& files) {
        for (const auto& task : files.pushed) {
            m_transaction->pushFile(m_folder, task);
        }
    }

    // Each pushed file becomes a pinned placeholder of the node its push made, with its record.
    void offloadAll(Files& files) {
        for (const auto& task : files.pushed) {
            // Requires a completed push: the upload info, its key and the checksum are
            // dereferenced without a test.
            const auto info = *task->uploadInfo();
            // Path, id, size and checksum come from the add task, the URL and key from its upload,
            // so the later pull fetches the very object that the push stored.
            const auto node = cxsync::TreeMetadataNode::createFile(
                task->path(), task->nodeId(), task->file_info.size, 1600000000, *task->checksum,
                cxsync::RemoteUrl(info.file_id), *info.file_key, false);
            const auto path = m_folder / node.path;
            // The full local file has to go before the placeholder takes its path; the pull then
            // has content to fetch.
            cxfs::remove(path);
            const auto placeholder =
                cxsync::createOffloadFile(m_folder, path, m_locker, node, cxfs::PinState::Pinned);
            // Written after the placeholder exists, because the record carries the placeholder's
            // localId and not that of the removed file.
            m_context->getJournal()->set_file_record(cxsync::journal::FileRecord::createFile(
                node.path, node.id, node.size, placeholder.localId, node.modtime, *node.checksum,
                *node.url));
            files.pulled.push_back(cxsync::UpdateRemoteTask::create(m_locker, node));
        }
    }

    // Needs offloadAll first; with an empty list it would return at once and the phase would
    // measure nothing.
    void pull(const Files& files) {
        for (const auto& task : files.pulled) {
            m_transaction->pullFile(m_folder, task);
        }
    }

    // Bypasses the transaction but uses the same cloud client, which leaves the sync's own work as
    // the difference from pull. The caller gives no size, so the largest 64-bit value is passed.
    void download(const cxuuid::CloudFileID& id, const fs::path& target) {
        cxcs::v1::downloadToPath(id, cxfs::AbsolutePath(target.string()),
                                 cxutil::Progress::create(), m_user.cloud,
                                 std::numeric_limits<std::uint64_t>::max());
    }

private:
    cxfs::AbsolutePath m_folder;
    // Declared ahead of the context and the transaction, which are built from its account, vaults
    // and cloud; they are therefore destroyed before it.
    synctest::SyncUser m_user;
    cxuuid::LockerID m_locker;
    std::shared_ptr<cxcore::sync::LockerData> m_context;
    std::shared_ptr<cxcore::sync::FileTransaction> m_transaction;
    std::uint64_t m_seed = 1;
};

void report(const char* what, const Phase& phase, std::size_t files, std::uint64_t bytes) {
    std::printf("%-22s %8.2f s %9.1f MB/s %9.1f files/s   peak RSS %5ld MiB\n", what, phase.seconds,
                double(bytes) / 1e6 / phase.seconds, double(files) / phase.seconds, phase.peakMiB);
}

}  // namespace

int main(int argc, char** argv) try {
    const std::size_t count = argc > 1 ? std::stoull(argv[1]) : 100;
    // The parentheses matter, since a shift binds tighter than the conditional: without them only
    // the default would be scaled. 100 KiB becomes 102400 bytes.
    const std::uint64_t smallSize = (argc > 2 ? std::stoull(argv[2]) : 100) << 10;
    const std::uint64_t largeSize = (argc > 3 ? std::stoull(argv[3]) : 64) << 20;
    const fs::path scratch = fs::path(CX_BENCH_SCRATCH);
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    // Declared before bench, so the emulator outlives the client objects that talk to it. Its info
    // file is put into the environment before Bench creates its user.
    const cxbench::ScopedEmulator emulator(CX_SERVICES_DIR, scratch / "emulator");
    ::setenv("COFFERIX_EMULATOR_INFO", emulator.infoFile().c_str(), 1);

    Bench bench(scratch);
    auto small = bench.create("small", count, smallSize);
    const auto smallPush = measure([&] { bench.push(small); });
    // Runs between the two measurements, so making placeholders and records counts in neither.
    bench.offloadAll(small);
    const auto smallPull = measure([&] { bench.pull(small); });

    auto large = bench.create("large", 1, largeSize);
    const auto largePush = measure([&] { bench.push(large); });
    bench.offloadAll(large);
    const auto largePull = measure([&] { bench.pull(large); });
    // The bare download reads the object that the large pull has just fetched, so both move the
    // same bytes.
    const auto object = large.pushed.front()->uploadInfo()->file_id;
    // Lies outside the locker folder, so the bare copy does not mix with the synced files.
    const auto reference = scratch / "download.bin";
    const auto download = measure([&] { bench.download(object, reference); });
    fs::remove(reference);

    std::printf("%zu files of %llu KiB, one file of %llu MiB\n", count,
                static_cast<unsigned long long>(smallSize >> 10),
                static_cast<unsigned long long>(largeSize >> 20));
    report("push small files", smallPush, count, count * smallSize);
    report("pull small files", smallPull, count, count * smallSize);
    report("push large file", largePush, 1, largeSize);
    report("pull large file", largePull, 1, largeSize);
    report("download alone", download, 1, largeSize);
    // Above 1 the pull took longer than the bare download: 3 s against 2 s prints 1.50x. The aim
    // is printed, not enforced.
    std::printf("large pull / download time: %.2fx (aim: at most 2x)\n",
                largePull.seconds / download.seconds);
    // Removes the locker's files; the emulator's folder remains until the next run clears the
    // scratch folder.
    fs::remove_all(scratch / "locker");
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    return 1;
}
