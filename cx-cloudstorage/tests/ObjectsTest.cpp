/*
 * Checks listing and deleting of stored objects, mainly through the service's request log. Listing
 * follows the next-page link of the answers until there is none, and deleting sends the ids in
 * groups of at most 200. The log gives the number, order and query of the requests, which the
 * results alone wouldn't show.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "cxcs/CxCloudstorageException.h"
#include "cxcs/Objects.h"
#include "cxnet/CxNetException.h"
#include "support/CloudFixture.h"

using cxtest::CloudFixture;

namespace {

class ObjectsTest : public CloudFixture {};

TEST_F(ObjectsTest, ThreePagesGiveEveryObjectOnce) {
    auto seeded = seedObjects(3);
    // The client still asks for 1000 per page but gets one object at a time, so three objects take
    // three requests and the next link alone drives the paging.
    setPageSize(1);
    const auto objects = cxcs::getObjects(m_locker, m_api);
    std::vector<cxuuid::CloudFileID> listed;
    for (const auto& object : objects) {
        listed.push_back(object.uploaded_object_id);
    }
    // Only the seeded ids are sorted, so the comparison also checks that the listing comes in id
    // order.
    std::sort(seeded.begin(), seeded.end());
    EXPECT_EQ(listed, seeded);
    const auto sent = requests("/v1/uploaded-objects");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["query"], "locker_id=" + lockerText() + "&limit=1000");
}

TEST_F(ObjectsTest, OnePageWithoutNextIsOneRequest) {
    seedObject();
    EXPECT_EQ(cxcs::getObjects(m_locker, m_api).size(), 1u);
    EXPECT_EQ(requests("/v1/uploaded-objects").size(), 1u);
}

TEST_F(ObjectsTest, RepeatedNextPageEndsTheListing) {
    seedObject();
    const std::string page = "/v1/uploaded-objects?locker_id=" + lockerText() +
                             "&limit=1000&after=00000000-0000-0000-0000-000000000000";
    // Puts the same next link into the answers. The first request leads to that page, whose answer
    // names the page again, so the listing must stop with an error after two requests instead of
    // looping.
    fault({{"method", "GET"}, {"path", "/v1/uploaded-objects"}, {"overrides", {{"next", page}}}});
    try {
        cxcs::getObjects(m_locker, m_api);
        FAIL() << "a repeated page was followed";
    } catch (const cxcs::CxCloudstorageException& e) {
        EXPECT_EQ(e.errorType(), cxcs::CxCloudstorageException::InvalidCloudStorageResponse);
    }
    EXPECT_EQ(requests("/v1/uploaded-objects").size(), 2u);
}

struct BatchCase {
    std::size_t ids;
    std::vector<std::size_t> batches;
};

class DeleteBatches : public CloudFixture, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(DeleteBatches, AtMostTwoHundredIdsPerRequestInListOrder) {
    std::vector<cxuuid::CloudFileID> ids;
    for (std::size_t i = 0; i < GetParam().ids; ++i) {
        // These ids were never seeded, so deleting unknown objects must not be an error.
        ids.emplace_back(cxuuid::makeUuidV4());
    }
    cxcs::deleteObjects(ids, m_api);
    const auto sent = requests("/v1/uploaded-objects");
    ASSERT_EQ(sent.size(), GetParam().batches.size());
    std::string all;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i]["method"], "DELETE");
        const std::string query = sent[i]["query"];
        ASSERT_TRUE(query.starts_with("object_ids="));
        // Ids are separated by commas, so 199 commas mean 200 ids.
        EXPECT_EQ(std::count(query.begin(), query.end(), ',') + 1, GetParam().batches[i]);
        // Skips the 11 characters of "object_ids=" and joins the batches again, so a lost,
        // repeated or reordered id shows up against the full list.
        all += (all.empty() ? "" : ",") + query.substr(11);
    }
    std::string expected;
    for (const auto& id : ids) {
        expected += (expected.empty() ? "" : ",") + id.toString();
    }
    EXPECT_EQ(all, expected);
}

// No ids must mean no request, 201 ids spill one into a second request, and 450 split into 200,
// 200 and 50.
INSTANTIATE_TEST_SUITE_P(Objects, DeleteBatches,
                         ::testing::Values(BatchCase{0, {}}, BatchCase{200, {200}},
                                           BatchCase{201, {200, 1}},
                                           BatchCase{450, {200, 200, 50}}));

TEST_F(ObjectsTest, FailedBatchStopsTheRest) {
    // The stored objects fill the first batch exactly; the 250 unknown ids make up the second and
    // third.
    auto ids = seedObjects(200);
    for (int i = 0; i < 250; ++i) {
        ids.emplace_back(cxuuid::makeUuidV4());
    }
    fault({{"method", "DELETE"},
           {"path", "/v1/uploaded-objects"},
           {"attempts", {2}},
           {"status", 500}});
    EXPECT_THROW(cxcs::deleteObjects(ids, m_api), cxnet::CxNetException);
    // Counted before the listing below, which adds requests under the same path. Two requests mean
    // the third batch was never sent, and the empty listing shows that the first batch stays
    // deleted.
    EXPECT_EQ(requests("/v1/uploaded-objects").size(), 2u);
    EXPECT_TRUE(cxcs::getObjects(m_locker, m_api).empty());
}

TEST_F(ObjectsTest, DeleteAllEmptiesTheLocker) {
    seedObject("a");
    seedObject("b");
    cxcs::deleteAllObjects(m_locker, m_api);
    EXPECT_TRUE(cxcs::getObjects(m_locker, m_api).empty());
}

}  // namespace
