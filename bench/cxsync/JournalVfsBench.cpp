// The journals' VFS (write-ahead-log index in process memory) against SQLite's default "unix"
// VFS (index in a mapped "-shm" file), on the journal's own settings: single-row commits with a
// second connection reading after each, and rows in one transaction. Best of the rounds.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "sync/journal/internal/Connection.h"
#include "sync/journal/internal/ProcessShmVfs.h"

namespace {

// Runs two workloads on one database path, changing only the VFS name handed to openDb. Each round
// starts from deleted files, opens a writer and a reader, times the single commits, and then times
// a batch that adds to the same table. keepBest folds every round into the running best for its
// side, and main prints the two sides with their ratio.
constexpr int kCommits = 2000;
constexpr int kBatchRows = 100000;
constexpr int kRounds = 5;

std::unique_ptr<SQLite::Database> openDb(const std::string& file, const char* vfs) {
    auto db = std::make_unique<SQLite::Database>(file.c_str(),
                                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                 cxsync::journal::internal::kBusyTimeoutMs, vfs);
    db->execAndGet("PRAGMA journal_mode=WAL");
    // In write-ahead-log mode, FULL makes SQLite sync the log at every commit, so the single-row
    // figure includes that disk work.
    db->exec("PRAGMA synchronous=FULL");
    // Both connections run this on the same file, so the statement has to accept a table that
    // already exists.
    db->exec(cxsync::journal::internal::kSchemaStatements[0]);
    return db;
}

struct Rates {
    double commits = 0;
    double batch = 0;
};

Rates round(const std::string& file, const char* vfs) {
    // The side files go too, so that no round starts with a log or index left by an earlier one.
    // Missing files are not an error.
    for (const auto* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(file + suffix);
    }
    auto writer = openDb(file, vfs);
    auto reader = openDb(file, vfs);
    const char* insert =
        "INSERT INTO metadata (phash, pathlen, path, inode, modtime, type) "
        "VALUES (?, ?, ?, ?, ?, 0)";
    // Declared after the connections, so the statements are finalized before their databases
    // close.
    SQLite::Statement add(*writer, insert);
    SQLite::Statement count(*reader, "SELECT count(*) FROM metadata");
    // Runs on through both phases: the commits use keys 0 to 1999 and the batch 2000 to 101999, so
    // no hash or path repeats within a round.
    int key = 0;
    auto addRow = [&] {
        const auto path = fmt::format("folder{:03d}/file{:06d}.dat", key % 997, key);
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        add.reset();
        add.bind(1, static_cast<std::int64_t>(key) * 7919);
        add.bind(2, static_cast<int>(path.size()));
        add.bind(3, path);
        add.bind(4, static_cast<std::int64_t>(100000 + key));
        add.bind(5, static_cast<std::int64_t>(1700000000 + key));
        add.exec();
        ++key;
    };

    Rates rates;
    rates.commits = kCommits / cxbench::seconds([&] {
                        for (int i = 0; i < kCommits; ++i) {
                            // No transaction is open here, so each insert commits by itself.
                            addRow();
                            // The reader still stands on its last row, which holds its old
                            // snapshot; the reset lets go of it, so the next step sees the row
                            // just committed.
                            count.reset();
                            count.executeStep();
                        }
                    });
    rates.batch = kBatchRows / cxbench::seconds([&] {
                      // Without this each row would be its own commit. If an insert throws, the
                      // destructor rolls the batch back.
                      SQLite::Transaction transaction(*writer);
                      for (int i = 0; i < kBatchRows; ++i) {
                          addRow();
                      }
                      transaction.commit();
                  });
    return rates;
}

void keepBest(Rates& best, const Rates& rates) {
    best.commits = std::max(best.commits, rates.commits);
    best.batch = std::max(best.batch, rates.batch);
}

}  // namespace

int main() {
    std::string folder = (std::filesystem::temp_directory_path() / "cxsync-vfs-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const auto file = folder + "/bench.db";
    // Rounds alternate, so that neither side gains from a warmer disk.
    Rates ours;
    Rates plain;
    for (int i = 0; i < kRounds; ++i) {
        // round closes its connections before it returns, so the next call can delete the files
        // and reuse the path.
        keepBest(ours, round(file, cxsync::journal::internal::processShmVfs()));
        keepBest(plain, round(file, "unix"));
    }
    std::filesystem::remove_all(folder);

    fmt::print("best of {} rounds, ours against the default VFS\n", kRounds);
    // A ratio above 1 means that ours is faster.
    fmt::print("single-row commits, read after each: {:>9.0f} /s vs {:>9.0f} /s ({:.2f} x)\n",
               ours.commits, plain.commits, ours.commits / plain.commits);
    fmt::print("rows in one transaction:             {:>9.0f} /s vs {:>9.0f} /s ({:.2f} x)\n",
               ours.batch, plain.batch, ours.batch / plain.batch);
    return 0;
}
