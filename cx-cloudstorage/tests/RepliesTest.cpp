/*
 * Feeds literal reply bodies to the reply parsers and checks either the numeric error code they
 * throw or the values they hand back. A table of cases runs through one parameterized test; small
 * adapters give parsers with different results one common signature. The separate tests after the
 * table look at what the table cannot show: converted values, duplicate ids, a foreign exception
 * type and the joining of query parameters.
 */
#include <gtest/gtest.h>

#include <functional>

#include "cxcs/internal/QueryParam.h"
#include "cxcs/internal/Replies.h"
#include "cxjson/CxJsonException.h"
#include "cxuuid/UuidException.h"

using namespace cxcs::internal;

namespace {

const std::string kId = "00112233-4455-6677-8899-aabbccddeeff";

struct ReplyCase {
    std::string name;
    std::function<void(const std::optional<std::string>&)> parse;
    std::optional<std::string> body;
    std::uint32_t jsonError;  // 0: parses
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// raw bytes of the case.
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

// The adapters drop the parsed value, because the table checks only success or the error code.
void parseQuota(const std::optional<std::string>& b) {
    parseQuotas(b);
}
void uploads(const std::optional<std::string>& b) {
    parseUploads(b);
}
void completed(const std::optional<std::string>& b) {
    parseUploadedObjects(b);
}
void downloads(const std::optional<std::string>& b) {
    parseDownloads(b);
}
void page(const std::optional<std::string>& b) {
    // A fresh set per call keeps one case from seeing the ids of another.
    std::set<cxcs::CloudStorageApi::Object> objects;
    parseObjectPage(b, objects);
}

class Reply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Reply, ReportsTheFirstFaultyMember) {
    // Zero stands for success, so a case cannot expect an error whose code is 0.
    if (GetParam().jsonError == 0) {
        EXPECT_NO_THROW(GetParam().parse(GetParam().body));
        return;
    }
    try {
        GetParam().parse(GetParam().body);
        FAIL() << "parsed";
    } catch (const cxjson::CxJsonException& e) {
        // An exception of another type is not caught here; it leaves the test body and GoogleTest
        // reports it as a failure.
        EXPECT_EQ(e.errorType(), GetParam().jsonError) << e.what();
    }
}

// A wrong type gives 1000 whichever member it is in, while a missing member has a code of its own.
// A missing body also depends on the parser: 1001 for quotas, 1034 for a page.
INSTANTIATE_TEST_SUITE_P(
    Replies, Reply,
    ::testing::Values(
        ReplyCase{"QuotaWithoutBody", parseQuota, std::nullopt, 1001},
        ReplyCase{"QuotaNotJson", parseQuota, "{", 1002},
        ReplyCase{"QuotaWithoutAvailable", parseQuota, R"({"used":1,"limit":2})", 1004},
        ReplyCase{"QuotaTextNumber", parseQuota, R"({"available":"1","used":1,"limit":2})", 1000},
        ReplyCase{"QuotaFraction", parseQuota, R"({"available":-1.5,"used":1,"limit":2})", 0},
        ReplyCase{"UploadsMissing", uploads, R"({})", 1078},
        ReplyCase{"UploadsNotArray", uploads, R"({"uploads":{}})", 1000},
        ReplyCase{"UploadPartsMissing", uploads, R"({"uploads":[{"upload_id":"u"}]})", 1052},
        ReplyCase{"PartNumberMissing", uploads,
                  R"({"uploads":[{"upload_id":"u","upload_parts":[{"url":"x"}]}]})", 1051},
        ReplyCase{"UploadedObjectsMissing", completed, R"({"uploaded":[]})", 1077},
        ReplyCase{
            "CreatedAtMissing", completed,
            R"({"uploaded_objects":[{"upload_id":"u","uploaded_object_id":")" + kId + R"("}]})",
            1010},
        ReplyCase{"DownloadsMissing", downloads, R"({"items":[]})", 1014},
        ReplyCase{"DownloadUrlMissing", downloads,
                  R"({"downloads":[{"uploaded_object_id":")" + kId + R"("}]})", 1079},
        ReplyCase{"PageWithoutBody", page, std::nullopt, 1034},
        ReplyCase{"PageNextNull", page, R"({"items":[],"next":null})", 0},
        ReplyCase{"PageItemWithoutId", page, R"({"items":[{"created_at":"x"}]})", 1076}),
    [](const auto& info) { return info.param.name; });

TEST(Replies, QuotaKeepsNegativeAvailableAndTruncates) {
    const auto quotas = parseQuotas(R"({"available":-7.9,"used":3,"limit":10})");
    // Conversion cuts toward zero: -7.9 becomes -7, where rounding down would give -8.
    EXPECT_EQ(quotas.available, -7);
    EXPECT_EQ(quotas.used, 3u);
}

TEST(Replies, PageKeepsTheFirstOfTwoEqualIds) {
    std::set<cxcs::CloudStorageApi::Object> objects;
    // Both items carry kId. The second is dropped, and its malformed created_at must not make the
    // page fail.
    const auto next = parseObjectPage(
        R"({"items":[{"uploaded_object_id":")" + kId +
            R"(","created_at":"2026-01-02T03:04:05Z","nextcloud_path":"a/b"},{"uploaded_object_id":")" +
            kId + R"(","created_at":"bad"}],"next":"/v1/p?x=1"})",
        objects);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects.begin()->nextcloud_path, cxfs::RelativePath("a/b"));
    // 2026-01-01T00:00:00Z is 1767225600; one day (86400) and 3:04:05 (11045) more give
    // 1767323045.
    EXPECT_EQ(objects.begin()->created_at.time_since_epoch(), std::chrono::seconds(1767323045));
    EXPECT_EQ(next, "/v1/p?x=1");
}

TEST(Replies, BadIdIsTheUuidParsersError) {
    // The error of a malformed id does not arrive as a CxJsonException, so a handler for that type
    // alone would miss it.
    EXPECT_THROW(parseDownloads(R"({"downloads":[{"uploaded_object_id":"x","url":"u"}]})"),
                 cxuuid::UuidException);
}

TEST(QueryParams, JoinedWithoutEncoding) {
    // The space stays a space and the parameters keep their order; an empty list adds no "?".
    EXPECT_EQ(uriWithQueries("/v1/x", {{"locker_id", std::string("a b")}, {"limit", -1}}),
              "/v1/x?locker_id=a b&limit=-1");
    EXPECT_EQ(uriWithQueries("/v1/x", {}), "/v1/x");
}

}  // namespace
