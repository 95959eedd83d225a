/*
 * Checks the JSON of the bodies that remove recipients, leave an item, list shares and decline
 * items. Expected objects are compared whole, so a surplus key fails as much as a missing one.
 * Required members are tested by taking them out of a complete object one at a time.
 */
#include <gmock/gmock.h>

#include "RecordChecks.h"
#include "sharing/records/ShareManagementRecords.h"
#include "sharing/records/ShareRejectItemRequest.h"

namespace api {
namespace {

using nlohmann::json;
using sharetest::decodes;
using sharetest::keysOf;
using sharetest::roundTrip;
using ::testing::ElementsAre;

using DeleteElement = DeleteUserFromSharedLockerRequestBodyElement;

TEST(ShareManagementRecords, BothRemovalFormsWriteEveryMember) {
    const DeleteElement pendingForm{"item-1", "IK-A", "c2ln", {}, {{"c@example.com"}}};
    // Wrapped in a vector of one, since the body is an array of such elements; the unused "keys"
    // list must still appear as [].
    EXPECT_EQ(writeValue(std::vector{pendingForm}), json::parse(R"([{"item_id": "item-1",
        "identity_key_id": "IK-A", "action_signature": "c2ln", "keys": [],
        "pending": [{"email": "c@example.com"}]}])"));
    const DeleteElement keyForm{"item-1", "IK-A", "c2ln", {{"IK-B"}}, {}};
    EXPECT_EQ(writeValue(keyForm), json::parse(R"({"item_id": "item-1",
        "identity_key_id": "IK-A", "action_signature": "c2ln",
        "keys": [{"identity_key_id": "IK-B"}], "pending": []})"));
}

TEST(ShareManagementRecords, BodyElementNeedsEveryMember) {
    const json complete = writeValue(DeleteElement{"item-1", "IK-A", "c2ln", {{"IK-B"}}, {}});
    // Proves that the complete object is accepted, so a refusal in the loop comes from the one key
    // changed there.
    EXPECT_EQ(roundTrip<DeleteElement>(complete), complete);
    for (const auto& key : keysOf(complete)) {
        json missing = complete;
        missing.erase(key);
        EXPECT_FALSE(decodes<DeleteElement>(missing)) << key;
        // A key that is present but null has to be refused just like a missing one.
        json null = complete;
        null[key] = nullptr;
        EXPECT_FALSE(decodes<DeleteElement>(null)) << key;
    }
    // The loop touches only the outer keys, so the nested types get their own check.
    EXPECT_FALSE(decodes<DeleteElement::Key>(json::object()));
    EXPECT_FALSE(decodes<DeleteElement::Pending>(json::object()));
}

TEST(ShareManagementRecords, LeaveElementHasThreeKeys) {
    const json written =
        writeValue(LeaveFromSharedLockerRequestBodyElement{"item-1", "IK-B", "c2ln"});
    // keysOf sorts, so the expected names stand in alphabetical order.
    EXPECT_THAT(keysOf(written), ElementsAre("action_signature", "identity_key_id", "item_id"));
    EXPECT_EQ(roundTrip<LeaveFromSharedLockerRequestBodyElement>(written), written);
    for (const auto& key : keysOf(written)) {
        json missing = written;
        missing.erase(key);
        EXPECT_FALSE(decodes<LeaveFromSharedLockerRequestBodyElement>(missing)) << key;
    }
}

TEST(ShareManagementRecords, ListingBodyWritesOnlyWhatIsPresent) {
    // The value false is present and must be written; only the absent sender id is dropped.
    const json written = writeValue(GetSharesRequestBody{std::nullopt, 42, false});
    EXPECT_EQ(written, json::parse(R"({"receiver_user_id": 42, "with_keys": false})"));
    EXPECT_EQ(writeValue(GetSharesRequestBody{}), json::object());

    // 2^53 + 1 = 9007199254740993 is the first positive integer a double cannot hold; passing
    // through one would turn it into 9007199254740992.
    const std::int64_t beyondDouble = (std::int64_t{1} << 53) + 1;
    const auto read = decodeJson<GetSharesRequestBody>(
        std::string_view(R"({"sharer_user_id": 9007199254740993})"));
    EXPECT_EQ(read.sharerUserId, beyondDouble);
    // Tests presence, not value: a withKeys holding false would fail here too.
    EXPECT_FALSE(read.receiverUserId || read.withKeys);
    EXPECT_EQ(writeValue(read).dump(), R"({"sharer_user_id":9007199254740993})");
    // A number given as text is refused, not converted.
    EXPECT_FALSE(decodes<GetSharesRequestBody>(json::parse(R"({"sharer_user_id": "4"})")));
}

TEST(ShareManagementRecords, DeclineBody) {
    // An item without a signature is valid, and its key must be missing from the output.
    const ShareRejectItemRequest unsigned_{"IK-B", {{"item-1", std::nullopt}}};
    EXPECT_EQ(writeValue(unsigned_),
              json::parse(R"({"identity_key_id": "IK-B", "items": [{"item_id": "item-1"}]})"));
    EXPECT_FALSE(decodes<ShareRejectItemRequest>(json::parse(R"({"identity_key_id": "IK-B"})")));
    EXPECT_FALSE(decodes<ShareRejectItemRequestItem>(json::parse(R"({"action_signature": "x"})")));

    // Ids and addresses keep their bytes.
    const json signed_ = json::parse(R"({"identity_key_id": "IK-ß",
        "items": [{"item_id": "ítem-1", "action_signature": "c2ln"}]})");
    const auto read = decodeJson<ShareRejectItemRequest>(signed_);
    EXPECT_EQ(read.identityKeyID, "IK-\xc3\x9f");
    // The escape ends before "t", which is no hex digit, so the bytes are exactly those of "í"
    // followed by "tem-1".
    EXPECT_EQ(read.items.at(0).itemID, "\xc3\xadtem-1");
    EXPECT_EQ(writeValue(read), signed_);
}

}  // namespace
}  // namespace api
