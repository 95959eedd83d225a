// Two threads on one journal instance: the instance's lock keeps their statements apart, so
// every write lands and every read sees whole records.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "JournalFixture.h"

namespace cxsync::test {
namespace {

using ConcurrencyTest = JournalFixture;

TEST_F(ConcurrencyTest, TwoThreadsOnOneJournal) {
    constexpr int kPerThread = 300;
    auto& shared = journal();
    // Both threads count into it, so it is atomic; the final check reads it after both joins.
    std::atomic<int> torn{0};
    auto work = [&](int base) {
        for (int n = base; n < base + kPerThread; ++n) {
            const auto path = fmt::format("t{}/{}", base, n);
            shared.set_file_record(fileRecord(path, n));
            auto back = shared.get_file_record(cxfs::RelativePath(path));
            if (!back || back->node_id != nodeId(n) || back->checksum != sha1(n)) {
                ++torn;
            }
            shared.update_file_record_local_id(cxfs::RelativePath(path), LocalFileId(n));
            // True six times per thread: n = 0, 50, ..., 250 for base 0, and the same offsets for
            // base 100000, which is itself a multiple of 50.
            if (n % 50 == 0) {
                shared.get_file_records_below_path(cxfs::RelativePath());
                shared.delete_file_record(cxfs::RelativePath(path), true);
            }
        }
    };
    std::thread first(work, 0);
    // The distant base keeps the paths apart ("t0/0" against "t100000/100000"), so neither thread
    // overwrites or deletes the other's records.
    std::thread second(work, 100000);
    first.join();
    second.join();

    EXPECT_EQ(torn, 0);
    const auto all = shared.get_file_records_below_path(cxfs::RelativePath());
    // 2 * (300 - 300 / 50) = 588 records are left.
    EXPECT_EQ(all.size(), 2u * (kPerThread - kPerThread / 50));
    for (const auto& record : all) {
        // The local id comes from the later update and the size from the first write, so a lost
        // update shows up here.
        EXPECT_EQ(record.inode.get(), record.file_size.get() - 100);
    }
}

}  // namespace
}  // namespace cxsync::test
