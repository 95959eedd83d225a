#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

class DownloadTest : public CloudFixture {
protected:
    DownloadTest() : m_target(m_dir.path() / "target.bin") {
        std::ofstream(m_target, std::ios::binary) << "old content";
    }
    void download(const cxuuid::CloudFileID& id) {
        cxcs::v1::downloadToPath(id, cxfs::AbsolutePath(m_target), cxutil::Progress::create(),
                                 m_api);
    }
    std::string failureText() const {
        return "Failed to perform download of file '" + m_target.string() +
               "'. Reason: 'Failed to download file from cloud storage'";
    }

    cxtest::ScratchDir m_dir;
    std::filesystem::path m_target;
};

TEST_F(DownloadTest, ReplacesTheTargetWithTheObject) {
    const std::string content(300000, 'x');
    download(seedObject(content));
    EXPECT_EQ(readFile(m_target), content);
    EXPECT_EQ(namesIn(m_dir.path()), std::vector<std::string>{"target.bin"});
    const auto logged = requests("/storage/objects/").at(0);
    EXPECT_EQ(logged["query"].get<std::string>().find("signature=***") != std::string::npos, true);
}

struct CutCase {
    std::string name;
    nlohmann::json rule;
};

class BrokenTransfer : public DownloadTest, public ::testing::WithParamInterface<CutCase> {};

// A failed or cut-off transfer leaves the old file as it was, and nothing beside it.
TEST_P(BrokenTransfer, LeavesTheOldTarget) {
    const auto id = seedObject(std::string(1000000, 'y'));
    auto rule = GetParam().rule;
    rule["path"] = "/storage/objects/" + id.toString();
    fault(rule);
    EXPECT_CX_THROW(download(id), CxCloudstorageException,
                    CxCloudstorageException::FailedToPerformDownload, failureText());
    EXPECT_EQ(readFile(m_target), "old content");
    EXPECT_EQ(namesIn(m_dir.path()), std::vector<std::string>{"target.bin"});
}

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

TEST_F(DownloadTest, MissingFolderFailsAtOnce) {
    const auto id = seedObject("abc");
    const auto target = m_dir.path() / "missing" / "file";
    EXPECT_CX_THROW(
        cxcs::v1::downloadToPath(id, cxfs::AbsolutePath(target), cxutil::Progress::create(), m_api),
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
        auto answers = CloudStorageApi::requestFileDownload(ids);
        for (auto& answer : answers) {
            answer.uploaded_object_id = cxuuid::CloudFileID(cxuuid::makeUuidV4());
        }
        return answers;
    }
};

TEST_F(DownloadTest, AnswerForAnotherObjectFails) {
    const auto api =
        std::make_shared<SwappingApi>(cxnet::http::AuthData{cxnet::http::AuthType::Bearer, m_token},
                                      emu().url(), emu().settings());
    const auto id = seedObject("abc");
    EXPECT_THROW(
        cxcs::v1::downloadToPath(id, cxfs::AbsolutePath(m_target), cxutil::Progress::create(), api),
        CxCloudstorageException);
    EXPECT_EQ(readFile(m_target), "old content");
    EXPECT_TRUE(requests("/storage/objects/").empty());
}

TEST_F(DownloadTest, DirectDownloadHoldsZeroBytes) {
    const std::string content("a\0b\0c", 5);
    EXPECT_EQ(cxcs::v1::downloadDirect(seedObject(content), cxutil::Progress::create(), m_api),
              content);
    EXPECT_CX_THROW(cxcs::v1::downloadDirect(cxuuid::CloudFileID(cxuuid::makeUuidV4()),
                                             cxutil::Progress::create(), m_api),
                    CxCloudstorageException, CxCloudstorageException::FailedToPerformDownload,
                    "Failed to perform download of file 'data stream'. Reason: 'Failed to "
                    "download file from cloud storage'");
}

}  // namespace
