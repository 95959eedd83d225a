/*
 * Runs client calls against an emulated service and compares what the client parsed, and what the
 * service logged, with literal values. The table-driven half works through functions that seed
 * data, make a call, check the parsed result and return the request they expect; a shared test
 * body then compares that with the newest logged request. The plain tests after it cover refusals,
 * retry timing, base URLs and error codes. Each step reads the emulator's state or log, so seeding
 * and fault rules must come before the call they are meant to affect.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "cxcs/CloudStorageApi.h"
#include "cxcs/CxCloudstorageException.h"
#include "cxnet/CxNetException.h"
#include "support/CloudFixture.h"
#include "support/ExpectThrow.h"

using cxcs::CloudStorageApi;
using cxtest::CloudFixture;
using nlohmann::json;

namespace {

// What the service must have received for one call.
struct Sent {
    std::string method;
    std::string path;
    std::string query;
    std::string body;
};

// One table row: a label and the function that plays the scenario. The function returns its
// expectation instead of checking it, because ids, ETags and upload ids in the request are known
// only once the scenario has run.
struct EndpointCase {
    std::string name;
    // Makes the call, checks what it parsed, and says what should have been sent.
    std::function<Sent(CloudFixture&, const CloudStorageApi&)> call;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter;
// otherwise it would fall back to dumping the raw bytes of the struct.
void PrintTo(const EndpointCase& c, std::ostream* os) {
    *os << c.name;
}

class Endpoint : public CloudFixture, public ::testing::WithParamInterface<EndpointCase> {};

// The scenario must run before the log is read. Only the newest entry under /v1/ is compared,
// since scenarios may need preparing calls: completion, for instance, first asks for upload URLs.
// A scenario must therefore make the call under test its last one under that prefix.
TEST_P(Endpoint, SendsTheExactRequestAndParsesTheReply) {
    const auto expected = GetParam().call(*this, *m_api);
    const auto sent = requests("/v1/");
    ASSERT_FALSE(sent.empty());
    const auto& last = sent.back();
    EXPECT_EQ(last["method"], expected.method);
    EXPECT_EQ(last["path"], expected.path);
    EXPECT_EQ(last["query"], expected.query);
    EXPECT_EQ(last["body"], expected.body);
}

// The limit is set to 1000 and a 10-byte object is stored, so 10 is used and 1000 - 10 = 990 stays
// available.
Sent quotas(CloudFixture& f, const CloudStorageApi& api) {
    auto& e = f;
    e.emu().control("/_emulator/cloudstorage/quotas", {{"user_id", e.m_user}, {"limit", 1000}});
    e.seedObject("0123456789");
    const auto quotas = api.getQuotas();
    EXPECT_EQ(quotas.available, 990);
    EXPECT_EQ(quotas.used, 10u);
    EXPECT_EQ(quotas.limit, 1000u);
    return {"GET", "/v1/quotas/self", "", ""};
}

Sent uploadUrls(CloudFixture&, const CloudStorageApi& api) {
    const std::vector<cxcs::v1::InputFileUploadRequest> requests{{2}};
    const auto uploads = api.requestFileUpload(requests);
    EXPECT_EQ(uploads.size(), 1u);
    // The checks are guarded by hand because the ASSERT macros return without a value and so do
    // not compile in a function that returns Sent. Without the guard a failed size check would go
    // on to index an empty vector.
    if (!uploads.empty()) {
        EXPECT_FALSE(uploads[0].upload_id.empty());
        EXPECT_EQ(uploads[0].upload_parts.size(), 2u);
    }
    if (!uploads.empty() && uploads[0].upload_parts.size() == 2) {
        EXPECT_EQ(uploads[0].upload_parts[0].part_number, 1u);
        EXPECT_EQ(uploads[0].upload_parts[1].part_number, 2u);
        // The question mark closes the part number, so a URL for part 20 would not match.
        EXPECT_THAT(uploads[0].upload_parts[1].url,
                    ::testing::HasSubstr("/storage/uploads/" + uploads[0].upload_id + "/parts/2?"));
    }
    return {"POST", "/v1/urls/uploads", "", R"({"uploadable_objects":[{"parts_count":2}]})"};
}

// Plays the whole upload: get a URL, send the bytes, take the ETag from the reply, then complete.
// The order is fixed, because completion needs both the upload id from the first step and the ETag
// from the second.
Sent completion(CloudFixture& f, const CloudStorageApi& api) {
    auto& e = f;
    const std::vector<cxcs::v1::InputFileUploadRequest> requests{{1}};
    const auto upload = api.requestFileUpload(requests).at(0);
    auto data = std::make_shared<std::istringstream>("part bytes");
    // The chunk covers offsets 0 up to but not including 10, which is the full length of "part
    // bytes". The stored size checked below must match it.
    const std::vector<cxnet::http::ChunkUploadRequestData> chunks{
        {cxnet::http::chunkUploadRequestInfo(upload.upload_parts.at(0).url), {data, 0, 10}}};
    const auto sent = api.uploadFile(chunks, nullptr);
    // Both at() and value() throw when the response or its ETag is absent, which ends the scenario
    // here instead of completing with an empty tag.
    const auto etag = cxnet::http::findHeaderValue(sent.responses.at(0).headers, "ETag").value();
    std::vector<cxcs::v1::InputFileUploadFinalization> finalizations(1);
    finalizations[0].locker_id = e.m_locker;
    finalizations[0].upload_id = upload.upload_id;
    finalizations[0].completed_upload_parts.emplace_back(1, etag);
    // The minute of slack lets the service's timestamp lag behind the local clock, for example
    // through rounding, without failing the comparison below.
    const auto before = std::chrono::system_clock::now() - std::chrono::minutes(1);
    const auto objects = api.completeFileUpload(finalizations, 0);
    EXPECT_EQ(objects.size(), 1u);
    if (!objects.empty()) {
        EXPECT_EQ(objects[0].upload_id, upload.upload_id);
        EXPECT_GT(objects[0].created_at, before);
        EXPECT_EQ(e.storedObject(objects[0].uploaded_object_id)["size"], 10);
    }
    // An ETag normally contains double quotes of its own. Dumping it as JSON adds the outer quotes
    // and escapes the inner ones, so the expected text is compared byte for byte with the body.
    // Keys are expected in alphabetical order.
    json escaped = etag;
    return {"POST", "/v1/uploaded-objects", "",
            R"({"creatable_objects":[{"completed_upload_parts":[{"etag":)" + escaped.dump() +
                R"(,"part_number":1}],"locker_id":")" + e.lockerText() + R"(","upload_id":")" +
                upload.upload_id + R"("}]})"};
}

Sent downloadUrls(CloudFixture& f, const CloudStorageApi& api) {
    auto& e = f;
    const auto id = e.seedObject("content");
    const std::vector<cxuuid::CloudFileID> ids{id};
    const auto downloads = api.requestFileDownload(ids);
    EXPECT_EQ(downloads.size(), 1u);
    if (!downloads.empty()) {
        EXPECT_EQ(downloads[0].uploaded_object_id, id);
        // Fetching the content proves that the returned URL works. This transfer must not show up
        // under /v1/, or it would replace the URL request as the newest entry.
        EXPECT_EQ(api.downloadFileAsText(downloads[0].url, nullptr, 7), "content");
    }
    return {"POST", "/v1/urls/downloads", "",
            R"({"uploaded_object_ids":[")" + id.toString() + R"("]})"};
}

// An empty id list still goes out as a request with an empty array, unlike an empty delete list,
// which sends nothing.
Sent noDownloadUrls(CloudFixture&, const CloudStorageApi& api) {
    EXPECT_TRUE(api.requestFileDownload({}).empty());
    return {"POST", "/v1/urls/downloads", "", R"({"uploaded_object_ids":[]})"};
}

Sent firstPage(CloudFixture& f, const CloudStorageApi& api) {
    auto& e = f;
    const auto plain = e.seedObject();
    const auto placed = e.seedObject("", "docs/a.txt");
    std::set<CloudStorageApi::Object> objects;
    // Two objects fit into a page of five, so there is no link to a next page and the result is
    // empty.
    EXPECT_FALSE(api.getObjectsFirstPage(e.m_locker, objects, 5));
    EXPECT_EQ(objects.size(), 2u);
    // The set's order depends on how objects compare, so each one is recognised by its id, not by
    // its position.
    for (const auto& object : objects) {
        if (object.uploaded_object_id == placed) {
            EXPECT_EQ(object.nextcloud_path, cxfs::RelativePath("docs/a.txt"));
        } else {
            EXPECT_EQ(object.uploaded_object_id, plain);
            EXPECT_FALSE(object.nextcloud_path);
        }
    }
    return {"GET", "/v1/uploaded-objects", "locker_id=" + e.lockerText() + "&limit=5", ""};
}

Sent nextPage(CloudFixture& f, const CloudStorageApi& api) {
    auto& e = f;
    e.seedObject();
    e.seedObject();
    // The emulator's page size of 1 wins over the limit of 1000 asked for below, which forces a
    // second page with just two objects.
    e.setPageSize(1);
    std::set<CloudStorageApi::Object> objects;
    const auto next = api.getObjectsFirstPage(e.m_locker, objects, 1000);
    EXPECT_TRUE(next);
    EXPECT_EQ(objects.size(), 1u);
    // The second call adds to the same set, so it grows from 1 to 2. Its empty result marks the
    // last page.
    EXPECT_FALSE(api.getObjectsPage(next.value_or(""), objects));
    EXPECT_EQ(objects.size(), 2u);
    // Takes what follows the question mark in the link, so the client must send the link's query
    // unchanged. With no link the fallback "?" gives position 0, and substr(1) yields an empty
    // query instead of throwing.
    const auto query = next.value_or("?").substr(next.value_or("?").find('?') + 1);
    return {"GET", "/v1/uploaded-objects", query, ""};
}

Sent deleteIds(CloudFixture& f, const CloudStorageApi& api) {
    auto& e = f;
    const auto ids = e.seedObjects(3);
    api.deleteObjects(ids);
    std::set<CloudStorageApi::Object> objects;
    api.getObjectsFirstPage(e.m_locker, objects, 10);
    EXPECT_TRUE(objects.empty());
    // This repeat is the newest logged request and carries the same query as the first delete, so
    // the comparison still holds after the listing in between.
    api.deleteObjects(ids);  // unknown ids now: deleting again is no error
    return {"DELETE", "/v1/uploaded-objects",
            "object_ids=" + ids[0].toString() + "," + ids[1].toString() + "," + ids[2].toString(),
            ""};
}

Sent deleteLocker(CloudFixture& f, const CloudStorageApi& api) {
    auto& e = f;
    e.seedObject();
    e.seedObject();
    api.deleteAllObjects(e.m_locker);
    return {"DELETE", "/v1/uploaded-objects", "locker_id=" + e.lockerText(), ""};
}

// The label becomes part of the test name, so it must be unique in the table and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(CloudStorage, Endpoint,
                         ::testing::Values(EndpointCase{"Quotas", quotas},
                                           EndpointCase{"UploadUrls", uploadUrls},
                                           EndpointCase{"Completion", completion},
                                           EndpointCase{"DownloadUrls", downloadUrls},
                                           EndpointCase{"NoDownloadUrls", noDownloadUrls},
                                           EndpointCase{"FirstPage", firstPage},
                                           EndpointCase{"NextPage", nextPage},
                                           EndpointCase{"DeleteIds", deleteIds},
                                           EndpointCase{"DeleteLocker", deleteLocker}),
                         [](const auto& info) { return info.param.name; });

class CloudStorageApiTest : public CloudFixture {};

TEST_F(CloudStorageApiTest, EmptyDeleteListSendsNothing) {
    m_api->deleteObjects({});
    EXPECT_TRUE(requests("/v1/").empty());
}

TEST_F(CloudStorageApiTest, AnotherUsersLockerIsForbidden) {
    const auto locker = otherUsersLocker();
    std::set<CloudStorageApi::Object> objects;
    // Returns true just for a Forbidden network error. A call that succeeds or fails with another
    // network error type gives false, and an exception of any other class escapes and fails the
    // test.
    const auto forbidden = [](auto&& call) {
        try {
            call();
        } catch (const cxnet::CxNetException& e) {
            return e.errorType() == cxnet::CxNetException::Forbidden;
        }
        return false;
    };
    EXPECT_TRUE(forbidden([&] { m_api->getObjectsFirstPage(locker, objects, 1); }));
    const cxuuid::LockerID notInCloud(cxuuid::makeUuidV4());
    EXPECT_TRUE(forbidden([&] { m_api->deleteAllObjects(notInCloud); }));
    // The object really exists in the other user's locker, so the refusals are about ownership.
    // Deleting ids that are merely unknown raises no error.
    const auto theirs = seedObject("x", std::nullopt, locker);
    EXPECT_TRUE(forbidden([&] { m_api->deleteObjects({theirs}); }));
    EXPECT_TRUE(forbidden([&] { m_api->requestFileDownload(std::vector{theirs}); }));
}

// Three retries after the first attempt make four requests. With a base delay of 20 ms the pauses
// double: 20, 40 and 80 ms.
TEST_F(CloudStorageApiTest, CompletionRetriesWithGrowingPauses) {
    fault({{"method", "POST"}, {"path", "/v1/uploaded-objects"}, {"status", 500}});
    m_api->setRetryDelay(std::chrono::milliseconds(20));
    std::vector<cxcs::v1::InputFileUploadFinalization> finalizations(1);
    finalizations[0].locker_id = m_locker;
    finalizations[0].upload_id = "no-such-upload";
    EXPECT_THROW(m_api->completeFileUpload(finalizations, 3), cxnet::CxNetException);
    const auto sent = requests("/v1/uploaded-objects");
    ASSERT_EQ(sent.size(), 4u);
    for (std::size_t i = 1; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i]["body"], sent[0]["body"]);
        const double pause = sent[i]["time"].get<double>() - sent[i - 1]["time"].get<double>();
        // Only a lower bound is checked, since a busy machine can stretch a pause. The factor 0.9
        // allows for clock inaccuracy, so the minimums are 18, 36 and 72 ms.
        EXPECT_GE(pause, 0.020 * double(1u << (i - 1)) * 0.9) << "before attempt " << i + 1;
    }
}

TEST_F(CloudStorageApiTest, NoRetriesMeansOneAttempt) {
    fault({{"method", "POST"}, {"path", "/v1/uploaded-objects"}, {"status", 503}});
    std::vector<cxcs::v1::InputFileUploadFinalization> finalizations(1);
    finalizations[0].locker_id = m_locker;
    EXPECT_THROW(m_api->completeFileUpload(finalizations, 0), cxnet::CxNetException);
    EXPECT_EQ(requests("/v1/uploaded-objects").size(), 1u);
}

TEST_F(CloudStorageApiTest, DefaultClientFetchesUrlsButNoApiCall) {
    const CloudStorageApi api;
    EXPECT_EQ(api.baseUrl(), cxcs::kStagingUrl);
    // The missing token is reported by the client as an exception, with its exact type and text
    // checked.
    EXPECT_CX_THROW(api.getQuotas(), cxnet::CxNetException, cxnet::CxNetException::AuthNotSet,
                    "Auth requested, but auth token not set.");
    EXPECT_EQ(CloudStorageApi({cxnet::http::AuthType::Bearer, "t"},
                              static_cast<cxcs::BackendEnvironmentType>(2))
                  .baseUrl(),
              cxcs::kStagingUrl);
    EXPECT_EQ(CloudStorageApi({cxnet::http::AuthType::Bearer, "t"},
                              cxcs::BackendEnvironmentType::Production)
                  .baseUrl(),
              cxcs::kProdUrl);
}

TEST(CxCloudstorageException, CodeIsCategoryNine) {
    const cxcs::CxCloudstorageException e(
        cxcs::CxCloudstorageException::FailedToSendFilesToCloudStorage, "x");
    EXPECT_EQ(e.errorCode(), 901000u);
}

}  // namespace
