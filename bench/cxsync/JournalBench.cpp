// Journal throughput: 100,000 file records inserted in one delayed transaction, looked up one by
// one by path, then read back in one whole-journal scan. Each round starts from a fresh file;
// the best of the rounds is printed (the machine is shared, so single runs are noisy).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>

#include "sync/journal/DelayedJournal.h"
#include "sync/journal/internal/Codec.h"

namespace {

using cxsync::journal::FileRecord;
using Clock = std::chrono::steady_clock;

// Prepares all records up front, then has round time three phases on one journal: insert, lookup
// and scan. Each record is derived from its number alone, so the rounds all work on the same data.
// The later phases depend on the commit that ends the first. main keeps the best of each rate and
// fails the run if any round reads back too few records.
constexpr int kRecords = 100000;
constexpr int kRounds = 5;
constexpr double kInsertTarget = 200000.0;

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Record 1000 gets the path folder003/sub08/file001000.dat (1000 % 997 and 1000 % 31) and size
// 5096. The number in the file name keeps paths unique. The zero padding keeps the last group of
// each UUID at 12 digits and the hash at 40.
FileRecord record(int n) {
    using namespace cxsync::journal::internal;
    return FileRecord::createFile(
        cxfs::RelativePath(fmt::format("folder{:03d}/sub{:02d}/file{:06d}.dat", n % 997, n % 31, n)),
        uuidFromText<cxuuid::NodeID>(fmt::format("00000000-0000-4000-8000-{:012d}", n)),
        cxsync::FileSize(4096 + n), cxsync::LocalFileId(100000 + n), 1700000000 + n,
        sha1FromHex(fmt::format("{:040x}", n)),
        cxsync::RemoteUrl(uuidFromText<cxuuid::CloudFileID>(
            fmt::format("c0000000-0000-4000-8000-{:012d}", n))));
}

struct Rates {
    double insert = 0;
    double lookup = 0;
    double scan = 0;
    bool complete = false;
};

Rates round(const std::string& file, const std::vector<FileRecord>& records) {
    // A missing file is no error for remove, so the first round passes too.
    std::filesystem::remove(file);
    cxsync::journal::DelayedJournal journal(
        cxfs::AbsolutePath(file),
        cxsync::journal::internal::uuidFromText<cxuuid::LockerID>(
            "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9"));
    Rates rates;

    auto start = Clock::now();
    journal.initDelay();
    for (const auto& r : records) {
        journal.set_file_record(r);
    }
    // The commit is inside the timed stretch, so the insert rate includes its cost.
    journal.commitDelayedChanges();
    rates.insert = records.size() / seconds(start);

    start = Clock::now();
    std::size_t found = 0;
    for (const auto& r : records) {
        // Adds 1 for a hit and 0 for a miss; the total is checked below.
        found += journal.get_file_record(r.path).has_value();
    }
    rates.lookup = records.size() / seconds(start);

    start = Clock::now();
    // The empty relative path stands for the root, so the scan covers every record.
    const auto all = journal.get_file_records_below_path(cxfs::RelativePath());
    // Divides what was actually returned, so a short scan earns no credit for absent records.
    rates.scan = all.size() / seconds(start);

    // Compares counts only, not the contents of the records.
    rates.complete = found == records.size() && all.size() == records.size();
    return rates;
}

}  // namespace

int main() {
    // mkdtemp replaces the X's in place, so the template has to be a writable string.
    std::string folder = (std::filesystem::temp_directory_path() / "cxsync-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::vector<FileRecord> records;
    records.reserve(kRecords);
    for (int n = 0; n < kRecords; ++n) {
        records.push_back(record(n));
    }

    Rates best;
    bool complete = true;
    for (int i = 0; i < kRounds; ++i) {
        const auto rates = round(folder + "/bench.db", records);
        // Once false, this stays false, so a later good round cannot hide a bad one.
        complete = complete && rates.complete;
        // Each rate is kept on its own; the three printed figures may come from different rounds.
        best.insert = std::max(best.insert, rates.insert);
        best.lookup = std::max(best.lookup, rates.lookup);
        best.scan = std::max(best.scan, rates.scan);
    }
    std::filesystem::remove_all(folder);

    fmt::print("{} records, best of {} rounds\n", kRecords, kRounds);
    fmt::print("insert (one transaction): {:>9.0f} records/s ({:.2f} x the {:.0f}/s target)\n",
               best.insert, best.insert / kInsertTarget, kInsertTarget);
    fmt::print("lookup by path:           {:>9.0f} records/s\n", best.lookup);
    fmt::print("whole-journal scan:       {:>9.0f} records/s\n", best.scan);
    if (!complete) {
        fmt::print("some records did not read back\n");
        return 1;
    }
    return 0;
}
