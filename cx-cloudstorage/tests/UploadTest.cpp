/*
 * Runs whole uploads against the emulator and judges them by two things: the object that ended up
 * stored and the requests that were logged. An upload asks for part URLs, PUTs one part per chunk
 * and then posts a completion, and fault rules disturb one of these steps at a time. The
 * parameterized suites cover retries of a part, the quota check and answers that do not fit the
 * request. A rule must be in place before the upload starts, since it acts on requests as they
 * arrive.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "cxcs/CxCloudstorageException.h"
#include "cxcs/Objects.h"
#include "cxcs/v1/Upload.h"
#include "cxutil/Progress.h"
#include "support/CloudFixture.h"

using cxcs::CxCloudstorageException;
using cxtest::CloudFixture;
using nlohmann::json;
using ::testing::HasSubstr;

namespace {

// With this chunk size kChunk + 1 bytes are enough for a second part.
constexpr std::uint64_t kChunk = cxnet::kMinChunkSize;
// A regular expression without its end: tests append the part number to aim a fault at one part.
const std::string kPartPaths = "/storage/uploads/[^/]+/parts/";

std::vector<std::byte> bytesOf(std::size_t size) {
    std::vector<std::byte> data(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The values run through 251 different bytes before they repeat (0, 7, 14, ... and 1 at
        // index 36), so misplaced data changes the hash, which a constant fill could hide.
        data[i] = static_cast<std::byte>(i * 7 % 251);
    }
    return data;
}

std::string sha256(const std::vector<std::byte>& data) {
    return cxtest::sha256Hex(
        std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

class UploadTest : public CloudFixture {
protected:
    cxcs::v1::UploadResult upload(std::vector<std::byte> data, std::uint64_t retries = 3) {
        return cxcs::v1::uploadData(std::move(data), m_locker, cxutil::Progress::create(), m_api,
                                    kChunk, retries);
    }
    // Repeated sends are logged too, so the size of this list is the number of attempts, not of
    // parts.
    json puts() const { return requests("/storage/uploads/"); }
};

TEST_F(UploadTest, FileRoundTripsAsOneObject) {
    cxtest::ScratchDir dir;
    const auto data = bytesOf(kChunk + 1);
    const auto path = dir.path() / "file.bin";
    // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
    // closes the file before uploadFile reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    const auto result = cxcs::v1::uploadFile(cxfs::AbsolutePath(path), m_locker,
                                             cxutil::Progress::create(), m_api, kChunk, 3);
    const auto stored = storedObject(result.uploaded_object_id);
    EXPECT_EQ(stored["size"], data.size());
    EXPECT_EQ(stored["sha256"], sha256(data));
    EXPECT_EQ(stored["locker_id"], lockerText());
    // One full chunk and one chunk of a single byte.
    EXPECT_EQ(puts().size(), 2u);
    const auto completion = requests("/v1/uploaded-objects").at(0);
    EXPECT_THAT(completion["body"].get<std::string>(), HasSubstr(R"("part_number":2)"));
}

TEST_F(UploadTest, EmptySourceIsOnePartOfZeroBytes) {
    // Without data there is still one chunk, because an object is completed from at least one part
    // here.
    const auto result = upload({});
    EXPECT_EQ(storedObject(result.uploaded_object_id)["size"], 0);
    const auto sent = puts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["body_size"], 0);
    EXPECT_EQ(requests("/v1/urls/uploads").at(0)["body"],
              R"({"uploadable_objects":[{"parts_count":1}]})");
}

TEST_F(UploadTest, OnlyTheFailedSecondChunkIsSentAgain) {
    // The rule hits only the first attempt at part 2, so the second attempt goes through.
    fault(
        {{"method", "PUT"}, {"path_regex", kPartPaths + "2"}, {"attempts", {1}}, {"status", 500}});
    const auto data = bytesOf(kChunk + 10);
    const auto result = upload(data);
    EXPECT_EQ(storedObject(result.uploaded_object_id)["sha256"], sha256(data));
    const auto sent = puts();
    // Part 1, the failed part 2 and its repeat. The repeat carries the 10 bytes beyond kChunk, not
    // the whole source.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_THAT(sent[2]["path"].get<std::string>(), ::testing::EndsWith("/parts/2"));
    EXPECT_EQ(sent[2]["body_size"], 10);
    const auto body =
        json::parse(requests("/v1/uploaded-objects").at(0)["body"].get<std::string>());
    const auto& parts = body["creatable_objects"][0]["completed_upload_parts"];
    // The failed attempt must leave no entry behind: two parts, in ascending order, although three
    // PUTs were made.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]["part_number"], 1);
    EXPECT_EQ(parts[1]["part_number"], 2);
}

struct PartCase {
    std::string name;
    json rule;  // acts on the first attempt of the part
    std::uint64_t retries;
    // Expected number of PUTs, the first one included.
    std::size_t attempts;
    bool succeeds;
};

void PrintTo(const PartCase& c, std::ostream* os) {
    *os << c.name;
}

// The parameter comes in through WithParamInterface because UploadTest already derives from
// ::testing::Test; TestWithParam would bring in a second copy of that base.
class PartStatus : public UploadTest, public ::testing::WithParamInterface<PartCase> {};

TEST_P(PartStatus, DecidesWhetherThePartIsSentAgain) {
    // A copy, since the parameter is const. A case describes only the disturbed answer; method and
    // path are the same for the whole suite and are added here.
    auto rule = GetParam().rule;
    rule["method"] = "PUT";
    rule["path_regex"] = kPartPaths + "1";
    fault(rule);
    if (GetParam().succeeds) {
        // 100 bytes make a single part, so PUTs of other parts cannot blur the count.
        upload(bytesOf(100), GetParam().retries);
    } else {
        try {
            upload(bytesOf(100), GetParam().retries);
            FAIL() << "upload succeeded";
        } catch (const CxCloudstorageException& e) {
            EXPECT_EQ(e.errorType(), CxCloudstorageException::FailedToPerformUpload);
            // An upload from memory has no path, and "data stream" takes its place in the message.
            EXPECT_THAT(e.what(), HasSubstr("Failed to perform upload of file 'data stream'"));
            EXPECT_THAT(e.what(), HasSubstr("Failed to upload file to cloud storage"));
        }
        // With a part missing, the completion must not even be tried.
        EXPECT_TRUE(requests("/v1/uploaded-objects").empty());
    }
    EXPECT_EQ(puts().size(), GetParam().attempts);
}

// Only status 200 with an ETag counts as a stored part: 201, 204 and a missing ETag lead to
// another attempt just as 500 does. The retries come on top of the first attempt, so 0 retries
// give 1 PUT and 3 retries give 4.
INSTANTIATE_TEST_SUITE_P(
    Upload, PartStatus,
    ::testing::Values(PartCase{"Ok", json::object(), 3, 1, true},
                      PartCase{"LowerCaseETag", {{"lowercase_headers", true}}, 3, 1, true},
                      PartCase{"Created", {{"status", 201}, {"attempts", {1}}}, 3, 2, true},
                      PartCase{"NoContent", {{"status", 204}, {"attempts", {1}}}, 3, 2, true},
                      PartCase{
                          "NoETag", {{"drop_headers", {"ETag"}}, {"attempts", {1}}}, 3, 2, true},
                      PartCase{"ServerError", {{"status", 500}, {"attempts", {1}}}, 3, 2, true},
                      PartCase{"AlwaysFailingNoRetry", {{"status", 500}}, 0, 1, false},
                      PartCase{"AlwaysFailingThreeRetries", {{"status", 500}}, 3, 4, false}),
    [](const auto& info) { return info.param.name; });

struct QuotaCase {
    std::string name;
    // Signed, because the service may report less than nothing as available.
    std::int64_t available;
    std::size_t size;
    bool succeeds;
};

class Quota : public UploadTest, public ::testing::WithParamInterface<QuotaCase> {};

TEST_P(Quota, UploadNeedsTheWholeSizeFree) {
    // Only this member of the quota answer is replaced.
    fault({{"path", "/v1/quotas/self"}, {"overrides", {{"available", GetParam().available}}}});
    if (GetParam().succeeds) {
        upload(bytesOf(GetParam().size));
        return;
    }
    try {
        upload(bytesOf(GetParam().size));
        FAIL() << "upload succeeded";
    } catch (const CxCloudstorageException& e) {
        EXPECT_EQ(e.errorType(), CxCloudstorageException::FailedToPerformUpload);
        EXPECT_THAT(e.what(),
                    HasSubstr(fmt::format("No required space to upload files. Required: {} "
                                          "bytes, available: {} bytes",
                                          GetParam().size, GetParam().available)));
    }
    // The quota is checked before part URLs are requested, so a refused upload leaves no trace in
    // the cloud.
    EXPECT_TRUE(requests("/v1/urls/uploads").empty());
}

// Exactly enough is enough: 100 of 100 passes and 99 of 100 does not. With -1 available even an
// empty upload fails, which holds only if the comparison is signed; as an unsigned number -1 would
// be huge.
INSTANTIATE_TEST_SUITE_P(Upload, Quota,
                         ::testing::Values(QuotaCase{"Equal", 100, 100, true},
                                           QuotaCase{"Short", 99, 100, false},
                                           QuotaCase{"Negative", -1, 0, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(UploadTest, LostCompletionAnswerIsRepeatedSafely) {
    fault({{"method", "POST"},
           {"path", "/v1/uploaded-objects"},
           {"attempts", {1}},
           {"status", 502},
           {"after", true}});
    const auto result = upload(bytesOf(10));
    // The completion was posted twice, yet the locker must hold one object, and the id returned to
    // the caller must be the id of that object.
    EXPECT_EQ(requests("/v1/uploaded-objects").size(), 2u);
    const auto objects = cxcs::getObjects(m_locker, m_api);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects.begin()->uploaded_object_id, result.uploaded_object_id);
}

struct AnswerCase {
    std::string name;
    std::string path;
    json overrides;
    // Number of chunks the source is to make: 1 selects 10 bytes, 2 selects kChunk + 1.
    std::size_t chunks;
    std::string reason;
};

class UnfittingAnswer : public UploadTest, public ::testing::WithParamInterface<AnswerCase> {};

// A part list that does not match the chunks, or an empty answer, must not complete an object.
TEST_P(UnfittingAnswer, FailsAsInvalidResponse) {
    fault({{"method", "POST"}, {"path", GetParam().path}, {"overrides", GetParam().overrides}});
    try {
        upload(bytesOf(GetParam().chunks == 1 ? 10 : kChunk + 1));
        FAIL() << "upload succeeded";
    } catch (const CxCloudstorageException& e) {
        EXPECT_EQ(e.errorType(), CxCloudstorageException::FailedToPerformUpload);
        // The outer error type is the same for the whole suite, so the reason in the text tells
        // the cases apart.
        EXPECT_THAT(e.what(), HasSubstr(GetParam().reason));
    }
    // A part list that does not fit must be noticed before the first PUT. In the case of an empty
    // completion answer the part has already been sent, so these checks do not apply to it.
    if (GetParam().path == "/v1/urls/uploads") {
        EXPECT_TRUE(puts().empty());
        EXPECT_TRUE(requests("/v1/uploaded-objects").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Upload, UnfittingAnswer,
    ::testing::Values(AnswerCase{"MorePartsThanChunks",
                                 "/v1/urls/uploads",
                                 {{"parts_count", 2}},
                                 1,
                                 "Invalid cloud storage response. 2 upload parts for 1 chunks"},
                      AnswerCase{"FewerPartsThanChunks",
                                 "/v1/urls/uploads",
                                 {{"parts_count", 1}},
                                 2,
                                 "Invalid cloud storage response. 1 upload parts for 2 chunks"},
                      AnswerCase{"NoUpload",
                                 "/v1/urls/uploads",
                                 {{"empty", true}},
                                 1,
                                 "Invalid cloud storage response. No upload in the answer"},
                      AnswerCase{"NoUploadedObject",
                                 "/v1/uploaded-objects",
                                 {{"empty", true}},
                                 1,
                                 "Could not complete file upload."}),
    [](const auto& info) { return info.param.name; });

TEST_F(UploadTest, MissingFileNamesThePath) {
    const cxfs::AbsolutePath missing("/nonexistent/cofferix/file");
    try {
        cxcs::v1::uploadFile(missing, m_locker, cxutil::Progress::create(), m_api, kChunk, 0);
        FAIL();
    } catch (const CxCloudstorageException& e) {
        EXPECT_EQ(e.errorType(), CxCloudstorageException::FailedToPerformUpload);
        // An upload from a file names its path where an upload from memory says "data stream".
        EXPECT_THAT(e.what(), HasSubstr("'/nonexistent/cofferix/file'"));
    }
}

}  // namespace
