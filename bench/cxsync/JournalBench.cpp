// Journal throughput: 100,000 file records inserted in one delayed transaction, looked up one by
// one by path, then read back in one whole-journal scan. Prints records per second.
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

constexpr int kRecords = 100000;
constexpr double kInsertTarget = 200000.0;

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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

}  // namespace

int main() {
    std::string folder = (std::filesystem::temp_directory_path() / "cxsync-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    int status = 0;
    {
        std::vector<FileRecord> records;
        records.reserve(kRecords);
        for (int n = 0; n < kRecords; ++n) {
            records.push_back(record(n));
        }
        cxsync::journal::DelayedJournal journal(cxfs::AbsolutePath(folder + "/bench.db"),
                                                cxsync::journal::internal::uuidFromText<cxuuid::LockerID>(
                                                    "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9"));

        auto start = Clock::now();
        journal.initDelay();
        for (const auto& r : records) {
            journal.set_file_record(r);
        }
        journal.commitDelayedChanges();
        const double insertRate = kRecords / seconds(start);

        start = Clock::now();
        int found = 0;
        for (const auto& r : records) {
            found += journal.get_file_record(r.path).has_value();
        }
        const double lookupRate = kRecords / seconds(start);

        start = Clock::now();
        const auto all = journal.get_file_records_below_path(cxfs::RelativePath());
        const double scanRate = static_cast<double>(all.size()) / seconds(start);

        fmt::print("insert (one transaction): {:>10.0f} records/s ({:.2f} x the {:.0f}/s target)\n",
                   insertRate, insertRate / kInsertTarget, kInsertTarget);
        fmt::print("lookup by path:           {:>10.0f} records/s ({} of {} found)\n", lookupRate,
                   found, kRecords);
        fmt::print("whole-journal scan:       {:>10.0f} records/s ({} records)\n", scanRate,
                   all.size());
        status = (found == kRecords && all.size() == records.size()) ? 0 : 1;
    }
    std::filesystem::remove_all(folder);
    return status;
}
