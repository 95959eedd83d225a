/*
 * Drives downloads to a path and into a string against the storage service of the fixture. A
 * scratch folder holds a target with known old content, so a run that fails can be told from one
 * that replaced or damaged the file. The tests seed an object, may set a fault or a tight byte
 * bound, start the download, and then look at the exception text, the folder and the service's
 * request log. Seeding and faults have to come before the download, since it runs to its end
 * within the call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cxcs/CxCloudstorageException.h"
#include "cxcs/v1/Download.h"
#include "cxutil/Progress.h"
#include "support/CloudFixture.h"
#include "support/ExpectThrow.h"

using cxcs::CxCloudstorageException;
using cxtest::CloudFixture;

namespace {

// Binary mode keeps zero bytes and line ends as they are on disk. A file that can't be opened
// reads as an empty string, so a lost target shows up as a mismatch with the expected content.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Directory iteration has no fixed order. The result can be compared directly when one name is
// expected; with more names the caller has to sort first.
std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Lies above the largest object fetched under it, 1000000 bytes, so the tests that take this
// default fail for their own reason and not because of the bound.
constexpr std::uint64_t kBound = 2000000;

class DownloadTest : public CloudFixture {
protected:
    DownloadTest() : m_target(m_dir.path() / "target.bin") {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the old content is on disk before a test body runs.
        std::ofstream(m_target, std::ios::binary) << "old content";
    }
    void download(const cxuuid::CloudFileID& id, std::uint64_t maxBytes = kBound) {
        cxcs::v1::downloadToPath(id, cxfs::AbsolutePath(m_target), cxutil::Progress::create(),
                                 m_api, maxBytes);
    }
    // Broken transfers and unknown ids share this one reason. The bound tests spell out their own
    // text, because the reason there names the limit.
    std::string failureText() const {
        return "Failed to perform download of file '" + m_target.string() +
               "'. Reason: 'Failed to download file from cloud storage'";
    }

    // Must stay declared before m_target, whose initializer calls m_dir.path(); members are built
    // in declaration order.
    cxtest::ScratchDir m_dir;
    std::filesystem::path m_target;
};

TEST_F(DownloadTest, ReplacesTheTargetWithTheObject) {
    const std::string content(300000, 'x');
    download(seedObject(content));
    EXPECT_EQ(readFile(m_target), content);
    // A single name proves that the download left no temporary file next to the target.
    EXPECT_EQ(namesIn(m_dir.path()), std::vector<std::string>{"target.bin"});
    // at(0) throws when no object request was logged, which fails the test instead of reading past
    // the end.
    const auto logged = requests("/storage/objects/").at(0);
    // The log shows the signature of the object URL masked, so the test looks for the mask and not
    // for a value.
    EXPECT_EQ(logged["query"].get<std::string>().find("signature=***") != std::string::npos, true);
}

// The rule holds just the kind of fault. The path is added in the test, because the object's id
// isn't known until it has been seeded.
struct CutCase {
    std::string name;
    nlohmann::json rule;
};

class BrokenTransfer : public DownloadTest, public ::testing::WithParamInterface<CutCase> {};

// A failed or cut-off transfer leaves the old file as it was, and nothing beside it.
TEST_P(BrokenTransfer, LeavesTheOldTarget) {
    const auto id = seedObject(std::string(1000000, 'y'));
    // Copied because the parameter is const and shared, while the path has to be added to the
    // rule.
    auto rule = GetParam().rule;
    rule["path"] = "/storage/objects/" + id.toString();
    fault(rule);
    EXPECT_CX_THROW(download(id), CxCloudstorageException,
                    CxCloudstorageException::FailedToPerformDownload, failureText());
    EXPECT_EQ(readFile(m_target), "old content");
    EXPECT_EQ(namesIn(m_dir.path()), std::vector<std::string>{"target.bin"});
}

// The first case stops the body at 500000 of 1000000 bytes, so the failure comes after data has
// arrived. The other two fail by status code. All three must end in the same exception text.
INSTANTIATE_TEST_SUITE_P(Download, BrokenTransfer,
                         ::testing::Values(CutCase{"CutHalfWay", {{"cut_body_at", 500000}}},
                                           CutCase{"ServerError", {{"status", 500}}},
                                           CutCase{"Forbidden", {{"status", 403}}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(DownloadTest, UnknownObjectFails) {
    EXPECT_CX_THROW(download(cxuuid::CloudFileID(cxuuid::makeUuidV4())), CxCloudstorageException,
                    CxCloudstorageException::FailedToPerformDownload, failureText());
    EXPECT_EQ(readFile(m_target), "old content");
}

// The parent folder of the target doesn't exist. The empty log at the end shows that the failure
// comes before the object's bytes are requested.
TEST_F(DownloadTest, MissingFolderFailsAtOnce) {
    const auto id = seedObject("abc");
    const auto target = m_dir.path() / "missing" / "file";
    EXPECT_CX_THROW(cxcs::v1::downloadToPath(id, cxfs::AbsolutePath(target),
                                             cxutil::Progress::create(), m_api, kBound),
                    CxCloudstorageException, CxCloudstorageException::FailedToPerformDownload,
                    "Failed to perform download of file '" + target.string() +
                        "'. Reason: 'Failed to download file from cloud storage'");
    EXPECT_TRUE(requests("/storage/objects/").empty());
}

// A client whose service answers with another object's URL.
class SwappingApi : public cxcs::CloudStorageApi {
public:
    using CloudStorageApi::CloudStorageApi;
    std::vector<cxcs::v1::FileDownloadObjectResponse> requestFileDownload(
        std::span<const cxuuid::CloudFileID> ids) const override {
        // The real request is made first and only the ids in its answers are replaced, so
        // everything else in them stays valid and the id is the one thing the caller can object
        // to.
        auto answers = CloudStorageApi::requestFileDownload(ids);
        for (auto& answer : answers) {
            answer.uploaded_object_id = cxuuid::CloudFileID(cxuuid::makeUuidV4());
        }
        return answers;
    }
};

TEST_F(DownloadTest, AnswerForAnotherObjectFails) {
    // Uses the same token and service as the fixture, so the request itself is accepted.
    const auto api =
        std::make_shared<SwappingApi>(cxnet::http::AuthData{cxnet::http::AuthType::Bearer, m_token},
                                      emu().url(), emu().settings());
    const auto id = seedObject("abc");
    EXPECT_THROW(cxcs::v1::downloadToPath(id, cxfs::AbsolutePath(m_target),
                                          cxutil::Progress::create(), api, kBound),
                 CxCloudstorageException);
    EXPECT_EQ(readFile(m_target), "old content");
    // The mismatch has to be noticed before the URL is used; a logged object request would mean
    // that foreign data was fetched.
    EXPECT_TRUE(requests("/storage/objects/").empty());
}

TEST_F(DownloadTest, DirectDownloadHoldsZeroBytes) {
    // The length 5 is needed: without it the string would end at the first zero byte and hold just
    // "a". The bound of 5 below equals the object's size, so it also shows that the bound is
    // inclusive.
    const std::string content("a\0b\0c", 5);
    EXPECT_EQ(cxcs::v1::downloadDirect(seedObject(content), cxutil::Progress::create(), m_api, 5),
              content);
    // With no target path to name, the message says 'data stream' in its place.
    EXPECT_CX_THROW(cxcs::v1::downloadDirect(cxuuid::CloudFileID(cxuuid::makeUuidV4()),
                                             cxutil::Progress::create(), m_api, kBound),
                    CxCloudstorageException, CxCloudstorageException::FailedToPerformDownload,
                    "Failed to perform download of file 'data stream'. Reason: 'Failed to "
                    "download file from cloud storage'");
}

// A service that sends more than the caller expects is cut off at the bound: nothing of it stays
// on disk, and the old target is untouched.
TEST_F(DownloadTest, AnObjectPastItsBoundAbortsAndLeavesNothing) {
    // One byte over the bound of 1000000. The same object is fetched again below with a bound of
    // 1000001 and passes, so the limit is exact and the aborted run doesn't block a later one.
    const auto id = seedObject(std::string(1000001, 'z'));
    EXPECT_CX_THROW(download(id, 1000000), CxCloudstorageException,
                    CxCloudstorageException::FailedToPerformDownload,
                    "Failed to perform download of file '" + m_target.string() +
                        "'. Reason: 'Object is larger than the expected 1000000 bytes'");
    EXPECT_EQ(readFile(m_target), "old content");
    EXPECT_EQ(namesIn(m_dir.path()), std::vector<std::string>{"target.bin"});
    download(id, 1000001);
    EXPECT_EQ(readFile(m_target).size(), 1000001u);
}

TEST_F(DownloadTest, ADirectDownloadPastItsBoundAborts) {
    // Six bytes against a bound of 5, the smallest possible excess.
    const auto id = seedObject("six by");
    EXPECT_CX_THROW(cxcs::v1::downloadDirect(id, cxutil::Progress::create(), m_api, 5),
                    CxCloudstorageException, CxCloudstorageException::FailedToPerformDownload,
                    "Failed to perform download of file 'data stream'. Reason: 'Object is larger "
                    "than the expected 5 bytes'");
}

TEST_F(DownloadTest, LeftoversOfKilledDownloadsAreRemoved) {
    const auto leftover = m_dir.path() / ".cxdownload-0b3f9a52-64a4-4f0e-9f55-3f2a9e7a1c11";
    std::ofstream(leftover) << "cut";
    // Shares the beginning of the leftover's name but lacks the dash and the UUID, so a cleanup
    // that matched too loosely would delete it.
    std::ofstream(m_dir.path() / ".cxdownloadnot") << "kept";
    cxcs::v1::removeDownloadLeftovers(cxfs::AbsolutePath(m_dir.path()));
    auto names = namesIn(m_dir.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".cxdownloadnot", "target.bin"}));
    // A folder that doesn't exist must be accepted quietly; an exception here would fail the test.
    cxcs::v1::removeDownloadLeftovers(cxfs::AbsolutePath(m_dir.path() / "missing"));
}

}  // namespace
