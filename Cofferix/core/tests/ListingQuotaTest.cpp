// File listing with thumbnails, and the quota, over a scripted core.
#include <gtest/gtest.h>

#include "StreamRecorder.h"
#include "api/testing/RecordingDoubles.h"
#include "core/CXCoreClient.h"
#include "core/CXCoreListFilesService.h"
#include "core/CXCoreQuotaService.h"
#include "core/testing/FakeCore.h"

namespace {

using namespace cofferix;
using coretest::failure;
using coretest::FakeCore;
using coretest::fileRecord;
using coretest::onlyValue;
using FileType = CXCoreFileInfo::FileType;

// Lists one folder through the listing service and follows the scripted records into entries: a
// listing call, then a thumbnail call with the entries' ids, then icons joined to entries by id.
// The service holds the fixture's core through its client, so answers and failures must be set on
// it before list(), and its call log shows the arguments and order afterwards. The later tests
// need no folder: they turn file types into text and back, and pass quota counts and a quota
// failure through the quota service.
class Listing : public testing::Test {
protected:
    // A failed stream is recorded as a test failure by onlyValue and then reads as an empty list,
    // so callers check the size before they index.
    std::vector<CXCoreFileInfo> list() {
        return onlyValue(service.listFiles("/lockers/one")).value_or(std::vector<CXCoreFileInfo>());
    }
    // No icon stays absent bytes, not an empty array. Static, so the answer lambdas can call it
    // without capturing the fixture.
    static CXThumbnailInfo thumbnail(const std::string& id, std::optional<std::string> icon) {
        std::optional<std::vector<std::uint8_t>> bytes;
        if (icon) {
            bytes.emplace(icon->begin(), icon->end());
        }
        return CXThumbnailInfo(id, std::move(bytes), std::nullopt);
    }

    // The log and the core must stay declared before the service, whose initialiser reads both.
    apitest::LogCapture log;
    std::shared_ptr<FakeCore> core = std::make_shared<FakeCore>();
    CXCoreListFilesService service{std::make_shared<CXCoreClient>(core), log.logger()};
};

TEST_F(Listing, EmptyFolderStillAsksForThumbnails) {
    EXPECT_TRUE(list().empty());
    const auto calls = core->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"/lockers/one", "2147483647"}));
    EXPECT_EQ(calls[1].operation, "getThumbnails");
    EXPECT_EQ(calls[1].arguments, (std::vector<std::string>{"", "/lockers/one"}));
    EXPECT_EQ(calls[1].queueLabel, "main");  // the subscriber's thread
}

// Each dropped record logs one line: "a" and "c" give the count of 2, whatever their type code.
TEST_F(Listing, EntriesWithoutCloudIdentityAreLeftOutAndLogged) {
    core->listAnswer = [] {
        return CXLockerFileInfoList(
            {fileRecord("a", 1, ""), fileRecord("b", 1, "n-b"), fileRecord("c", 0, "")},
            std::nullopt);
    };
    const auto files = list();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, "b");
    EXPECT_EQ(log.count("Fail to create CXCoreFileInfo: "), 2u);
}

TEST_F(Listing, KindsAndFieldsComeFromTheRecord) {
    core->listAnswer = [] {
        std::vector<CXLockerFileInfo> records;
        // Codes 0 to 3 each have their kind; 4 and -1 both become unknown. For 0 to 4 the code is
        // also the index, which the edits below use.
        for (const std::int64_t type : {0, 1, 2, 3, 4, -1}) {
            records.push_back(
                fileRecord("f" + std::to_string(type), type, "n" + std::to_string(type)));
        }
        records[1].offloaded = true;
        // More than 32 bits can hold (4294967295 at most), so a narrowed size would show.
        records[1].size = 5368709120;
        records[2].error = CXErrorInfo(800013, "own error");  // listed like any other
        return CXLockerFileInfoList(std::move(records), std::nullopt);
    };
    const auto files = list();
    std::vector<FileType> kinds;
    for (const auto& file : files) {
        kinds.push_back(file.fileType);
    }
    EXPECT_EQ(kinds,
              (std::vector<FileType>{FileType::directory, FileType::file, FileType::symlink,
                                     FileType::unsupported, FileType::unknown, FileType::unknown}));
    ASSERT_EQ(files.size(), 6u);
    // The entry takes the id first and the path second, the reverse of fileRecord.
    EXPECT_EQ(files[1],
              (CXCoreFileInfo{"n1", "f1", FileType::file, 5368709120, std::nullopt, true}));
    EXPECT_EQ(core->calls()[1].arguments[0], "n0,n1,n2,n3,n4,n-1");
}

TEST_F(Listing, IconsComeFromTheFirstMatchingThumbnail) {
    core->listAnswer = [] {
        return CXLockerFileInfoList({fileRecord("a", 1, "n-a"), fileRecord("b", 1, "n-b"),
                                     fileRecord("c", 1, "n-c"), fileRecord("d", 1, "n-a")},
                                    std::nullopt);
    };
    core->thumbnailsAnswer = [] {
        return CXThumbnailInfoList(
            {thumbnail("n-a", "first"), thumbnail("n-a", "second"), thumbnail("n-b", std::nullopt)},
            std::nullopt);
    };
    const auto files = list();
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].iconData, QByteArray("first"));
    EXPECT_EQ(files[1].iconData, std::nullopt);  // a thumbnail without an icon
    EXPECT_EQ(files[2].iconData, std::nullopt);  // no thumbnail
    EXPECT_EQ(files[3].iconData, QByteArray("first"));
    // Ids are sent as listed, so the shared "n-a" goes twice and its one matching icon serves both
    // entries.
    EXPECT_EQ(core->calls()[1].arguments[0], "n-a,n-b,n-c,n-a");
}

TEST_F(Listing, FailedThumbnailsGiveEntriesWithoutIcons) {
    core->listAnswer = [] {
        return CXLockerFileInfoList({fileRecord("a", 1, "n-a")}, std::nullopt);
    };
    // The failure is tied to the operation name, so the listing before it still succeeds.
    core->failNext("getThumbnails", {CXErrorInfo(200119, "none")});
    const auto files = list();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].iconData, std::nullopt);
}

TEST_F(Listing, FailedListingFails) {
    core->failNext("listLocalFiles", {CXErrorInfo(800013, "Failed to iterate directory")});
    EXPECT_EQ(failure(service.listFiles("/lockers/one")),
              CXCoreError::fromErrorInfo(CXErrorInfo(800013, "Failed to iterate directory")));
    // The thumbnails are asked for only after a listing that succeeded.
    EXPECT_EQ(core->count("getThumbnails"), 0);
}

TEST(FileTypeText, FiveTextsAndNothingElse) {
    for (const auto type : {FileType::file, FileType::directory, FileType::symlink,
                            FileType::unsupported, FileType::unknown}) {
        EXPECT_EQ(fileTypeFromText(toText(type)), type);
    }
    // Fixes one spelling, which the round trip above would not notice changing.
    EXPECT_EQ(toText(FileType::symlink), "symlink");
    // The match is exact: case, short forms and a leading blank all give nothing.
    for (const char* text : {"", "File", "dir", " file"}) {
        EXPECT_EQ(fileTypeFromText(text), std::nullopt) << text;
    }
}

TEST(Quota, CountsPassUnchanged) {
    // The second row uses 7 of 5, which must come through without being clamped.
    for (const auto& [free, used, total] :
         std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>>{
             {0, 5368709120, 5368709120}, {0, 7, 5}}) {
        // A fresh core for each row, so call 0 is that row's own.
        auto core = std::make_shared<FakeCore>();
        core->quotasAnswer = [=] { return CXUserQuotas(free, used, total, std::nullopt); };
        CXCoreQuotaService service(std::make_shared<CXCoreClient>(core));
        EXPECT_EQ(onlyValue(service.userQuotas()), (CXCoreQuotaResult{free, used, total}));
        EXPECT_EQ(core->calls().at(0).queueLabel, "com.cxcore.queue");
    }
}

TEST(Quota, RecordWithErrorGivesNoResult) {
    auto core = std::make_shared<FakeCore>();
    core->failNext("getUserQuotas", {CXErrorInfo(701006, "Account is not initialized")});
    CXCoreQuotaService service(std::make_shared<CXCoreClient>(core));
    EXPECT_EQ(failure(service.userQuotas()),
              coretest::executionError(CXCoreErrorType::cxCoreNotInitialized,
                                       "Account is not initialized"));
}

}  // namespace
