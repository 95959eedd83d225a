/*
 * Checks three small value types: the mapping of remote urls to cloud ids, the timer that logs its
 * own lifetime, and the text form of a journal record.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "JournalFixture.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "sync/CloudFileId.h"
#include "sync/ExecutionTimer.h"

namespace cxsync::test {
namespace {

// A url that already holds a cloud id is returned unchanged. Legacy text is turned into an id
// computed from the locker and the text, so it repeats for the same pair and differs for another
// locker.
TEST(CloudFileIdTest, CloudIdsPassAndLegacyUrlsMapStablyPerLocker) {
    EXPECT_EQ(getCloudFileId(lockerId(), RemoteUrl(cloudId(3))), cloudId(3));
    const auto first = getCloudFileId(lockerId(), RemoteUrl(std::string("legacy/object")));
    EXPECT_EQ(first, getCloudFileId(lockerId(), RemoteUrl(std::string("legacy/object"))));
    EXPECT_EQ(first, generateCloudId(lockerId(), "legacy/object"));
    const cxuuid::LockerID other(cxuuid::fromString("11111111-2222-4333-8444-555555555555"));
    EXPECT_NE(first, generateCloudId(other, "legacy/object"));
    // The upper four bits of byte 6 of a UUID hold its version.
    EXPECT_EQ(first.bytes()[6] >> 4, 3);  // version 3
}

TEST(ExecutionTimerTest, LogsStartAndWholeMillisecondsOfItsClock) {
    FakeClock clock;
    cxtest::LogCapture log({"timer"});
    {
        ExecutionTimer timer(std::string("update discovery"), clock);
        // Partial units are cut off, not rounded: 2,345,999 microseconds are 2345 ms and 2 s. The
        // inner block ends the timer before the log is read, since the closing line comes with its
        // destruction.
        clock.advance(std::chrono::microseconds(2'345'999));
        EXPECT_EQ(timer.getElapsedMS(), 2345);
        EXPECT_EQ(timer.getElapsedSeconds(), 2);
    }
    const std::string text = log.text();
    EXPECT_NE(text.find("Start of update discovery"), std::string::npos) << text;
    EXPECT_NE(text.find("End of update discovery. Time: 2345 ms"), std::string::npos) << text;
}

TEST(ExecutionTimerTest, WithoutANameNothingIsLogged) {
    FakeClock clock;
    cxtest::LogCapture log({"timer"});
    { ExecutionTimer timer(std::nullopt, clock); }
    EXPECT_EQ(log.text().find("[timer]"), std::string::npos);
}

// Number 1 gives size 101, inode 1001 and time 1700000001. The directory has neither checksum nor
// url, and both still appear, as empty text.
TEST(FileRecordTextTest, ShowsEveryFieldAndEmptyAbsentOnes) {
    EXPECT_EQ(fileRecord("a/x", 1).toString(),
              "FileRecord(path: 'a/x', node_id: '00000000-0000-4000-8000-000000000001', "
              "file_size: '101', inode: '1001', mod_time: '1700000001', file_type: 'file', "
              "checksum: 'AAAAAAAAAAAAAAAAAAAAAAAAAAE=', url: "
              "'c0000000-0000-4000-8000-000000000001')");
    EXPECT_EQ(directoryRecord("d", 2).toString(),
              "FileRecord(path: 'd', node_id: '00000000-0000-4000-8000-000000000002', "
              "file_size: '0', inode: '1002', mod_time: '1700000002', file_type: 'directory', "
              "checksum: '', url: '')");
}

}  // namespace
}  // namespace cxsync::test
