/*
 * Checks how the share request records read JSON and write it again. A table of cases drives one
 * parameterized test: each case picks a record type through a function pointer, brings a body made
 * from the two constants and the helpers, and says whether reading it succeeds. Two plain tests
 * look at what a round trip can't show, namely which fields are empty after reading and which key
 * the pending list is written under.
 */
#include <gmock/gmock.h>

#include "RecordChecks.h"
#include "sharing/records/ShareItemModel.h"

namespace api {
namespace {

using nlohmann::json;
using sharetest::keysOf;
using sharetest::roundTrip;
using ::testing::ElementsAre;

// Holds every key the grant cases take away or change. The table shows which may be missing:
// sharer_signature, folder_id and the four secret fields. Without dek_info or version the grant is
// refused.
const json kGrant = json::parse(R"({"email": "b@example.com", "identity_key_id": "IK-B",
    "encrypted_item_private_key": "c2VhbGVk", "item_signature": "aXRlbQ==",
    "sharer_signature": "c2hhcmVy", "folder_id": "folder-1", "dek_info": "xchacha20poly",
    "encrypted_secret_private_key": "c2VjcmV0", "item_secret_signature": "aXM=",
    "secret_sharer_signature": "c3M=", "secret_signature": "c2c=", "version": "1.0.0"})");

const json kInvite = json::parse(
    R"({"email": "c@example.com", "signature": "c2ln", "dek_info": "xchacha20poly", "version": "1"})");

// The object is taken by value, so the shared constants stay whole. Erasing a key that isn't there
// does nothing, so a misspelt key would leave the body complete and the case would test something
// else.
json without(json object, const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        object.erase(key);
    }
    return object;
}

// Each list has three forms: std::nullopt leaves the key out, json(nullptr) writes it as null, and
// an array writes the array.
json model(const std::optional<json>& keys, const std::optional<json>& pending) {
    json body = {{"item_id", "item-1"},
                 {"sharer_identity_key_id", "IK-A"},
                 {"sharer_email", "a@example.com"},
                 {"locker_name", "Photos"}};
    // An optional that holds a JSON null still counts as filled, so "keys": null does get into the
    // body.
    if (keys)
        body["keys"] = *keys;
    if (pending)
        body["pending"] = *pending;
    return body;
}

// Reads a body as one record and writes it again; throws DecodingError.
using RoundTrip = json (*)(const json&);
// Plain function pointers of one type let cases for three different records stand in one table.
constexpr RoundTrip kModel = &roundTrip<ShareItemModel>;
constexpr RoundTrip kGrantRecord = &roundTrip<ShareWithUserModel>;
constexpr RoundTrip kInviteRecord = &roundTrip<ShareWithPendingUserModel>;

struct RequestCase {
    const char* name;
    RoundTrip record;
    json body;
    bool decodes;
    // What writing the decoded record gives; the body itself when null.
    json written = nullptr;
};

class ShareRequestRecords : public ::testing::TestWithParam<RequestCase> {};

// JSON objects compare by content, so the order of keys in a body doesn't matter.
TEST_P(ShareRequestRecords, ReadAndWrite) {
    const RequestCase& c = GetParam();
    if (!c.decodes) {
        EXPECT_THROW(c.record(c.body), DecodingError);
        return;
    }
    EXPECT_EQ(c.record(c.body), c.written.is_null() ? c.body : c.written);
}

// Empty lists come back as empty lists, while null lists are read but not written. One bad grant
// makes the whole model unreadable. The case name becomes part of the test name, so it must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ShareRequestRecords,
    ::testing::Values(
        RequestCase{"ModelWithoutLists", kModel, model(std::nullopt, std::nullopt), true},
        RequestCase{"ModelWithEmptyLists", kModel, model(json::array(), json::array()), true},
        RequestCase{"ModelWithNullListsWritesNeither", kModel, model(json(nullptr), json(nullptr)),
                    true, model(std::nullopt, std::nullopt)},
        RequestCase{"ModelWithGrantAndInvite", kModel,
                    model(json::array({kGrant}), json::array({kInvite})), true},
        RequestCase{"ModelWithoutLockerName", kModel,
                    without(model(json::array(), json::array()), {"locker_name"}), false},
        RequestCase{"ModelWithBadGrantFailsWhole", kModel,
                    model(json::array({without(kGrant, {"version"})}), json::array()), false},
        RequestCase{"GrantComplete", kGrantRecord, kGrant, true},
        RequestCase{"GrantWithoutSecretFields", kGrantRecord,
                    without(kGrant, {"encrypted_secret_private_key", "item_secret_signature",
                                     "secret_sharer_signature", "secret_signature"}),
                    true},
        RequestCase{"GrantWithoutSharerSignatureOrFolder", kGrantRecord,
                    without(kGrant, {"sharer_signature", "folder_id"}), true},
        RequestCase{"GrantWithoutDekInfo", kGrantRecord, without(kGrant, {"dek_info"}), false},
        RequestCase{"GrantWithNullSignature", kGrantRecord,
                    [] {
                        json g = kGrant;
                        // A required text is refused when it is null, not only when its key is
                        // missing.
                        g["item_signature"] = nullptr;
                        return g;
                    }(),
                    false},
        RequestCase{"GrantUnknownKeyIgnored", kGrantRecord,
                    [] {
                        json g = kGrant;
                        // The extra key doesn't stop the reading and is gone after writing, so the
                        // expected result is the plain grant.
                        g["shared_at"] = "2024-01-01";
                        return g;
                    }(),
                    true, kGrant},
        RequestCase{"InviteComplete", kInviteRecord, kInvite, true},
        RequestCase{"InviteWithoutDekInfo", kInviteRecord, without(kInvite, {"dek_info"}), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShareRequestRecords, OptionalFieldsAreAbsentAfterReading) {
    const auto grant = decodeJson<ShareWithUserModel>(without(kGrant, {"folder_id"}));
    EXPECT_FALSE(grant.folderId);
    EXPECT_EQ(grant.sharerSignature, "c2hhcmVy");
    const auto bare = decodeJson<ShareItemModel>(model(std::nullopt, std::nullopt));
    EXPECT_FALSE(bare.keys);
    EXPECT_FALSE(bare.pendings);
    const auto full = decodeJson<ShareItemModel>(model(json::array({kGrant}), json::array()));
    // An assertion that ends the test, because the lines below open both optionals.
    ASSERT_TRUE(full.keys && full.pendings);
    EXPECT_EQ(full.keys->at(0).identityKeyId, "IK-B");
    // An empty array gives a filled optional with an empty list, unlike a missing key, which
    // leaves the optional empty.
    EXPECT_TRUE(full.pendings->empty());
}

TEST(ShareRequestRecords, PendingsAreWrittenUnderPending) {
    ShareItemModel record{
        "item-1",        "IK-A",
        "a@example.com", "Photos",
        std::nullopt,    std::vector<ShareWithPendingUserModel>{{"c@example.com", "s", "d", "1"}}};
    // The keys are expected in alphabetical order. "keys" is not among them, since the record's
    // grant list is unset.
    EXPECT_THAT(keysOf(writeValue(record)), ElementsAre("item_id", "locker_name", "pending",
                                                        "sharer_email", "sharer_identity_key_id"));
}

}  // namespace
}  // namespace api
