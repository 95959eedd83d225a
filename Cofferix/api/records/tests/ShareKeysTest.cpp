/*
 * Checks the locker key and pending share records in their strict and lenient forms. Typed tests
 * run the shared rules once per form: required members, nulls, integers and round trips. A table
 * then sends the same body through LockerKey and NoShareLockerKey to show where they part: unknown
 * statuses and rights fail in the first and survive as text in the second.
 */
#include "ItemFixtures.h"
#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "api/records/LockerKey.h"
#include "api/records/PendingShare.h"

namespace api {
namespace {

using nlohmann::json;
using testing::fullLockerKey;
using testing::minimalLockerKey;
using testing::pendingShare;

// The cases that both forms read alike.
template <typename Form>
class BothForms : public ::testing::Test {};
using Forms = ::testing::Types<StrictForm, LenientForm>;
TYPED_TEST_SUITE(BothForms, Forms);

TYPED_TEST(BothForms, KeyWithoutARequiredMemberFails) {
    for (const char* key : {"sharer_email", "updated_at", "identity_key_id",
                            "sharer_identity_key_id", "sharer_user_id"}) {
        SCOPED_TRACE(key);
        // A fresh body for each key, so that only one member is wrong at a time.
        auto body = fullLockerKey();
        body.erase(key);
        EXPECT_THROW(decodeJson<BasicLockerKey<TypeParam>>(body), DecodingError);
        // Assigning puts the erased member back as null, which must be refused just like a missing
        // one.
        body[key] = nullptr;
        EXPECT_THROW(decodeJson<BasicLockerKey<TypeParam>>(body), DecodingError);
    }
}

TYPED_TEST(BothForms, KeyNumbersAreJsonIntegers) {
    auto body = minimalLockerKey();
    // user_id is optional, so null reads as absent; sharer_user_id below is required and must be a
    // number, not the text "42".
    body["user_id"] = nullptr;
    EXPECT_FALSE(decodeJson<BasicLockerKey<TypeParam>>(body).userID);
    body["sharer_user_id"] = "42";
    EXPECT_THROW(decodeJson<BasicLockerKey<TypeParam>>(body), DecodingError);
}

TYPED_TEST(BothForms, KeyRoundTrips) {
    EXPECT_EQ(writeValue(decodeJson<BasicLockerKey<TypeParam>>(fullLockerKey())), fullLockerKey());
    // Only the five required members, and the dates byte for byte.
    EXPECT_EQ(writeValue(decodeJson<BasicLockerKey<TypeParam>>(minimalLockerKey())),
              minimalLockerKey());
}

TYPED_TEST(BothForms, EmptyRightsStayDistinctFromMissing) {
    auto body = minimalLockerKey();
    body["item_acls"] = json::array();
    const auto key = decodeJson<BasicLockerKey<TypeParam>>(body);
    // Stops here if the list was read as absent, since the next line dereferences it.
    ASSERT_TRUE(key.itemAcls);
    EXPECT_TRUE(key.itemAcls->empty());
    EXPECT_EQ(writeValue(key).at("item_acls"), json::array());
    EXPECT_FALSE(decodeJson<BasicLockerKey<TypeParam>>(minimalLockerKey()).itemAcls);
}

TYPED_TEST(BothForms, PendingShare) {
    using Share = BasicPendingShare<TypeParam>;
    auto body = pendingShare();
    // A pending share takes the right "admin" in both forms, unlike item_acls in the strict locker
    // key.
    body["acls"] = {"admin"};
    body["deleted_at"] = nullptr;
    const auto share = decodeJson<Share>(body);
    EXPECT_FALSE(share.deletedAt);
    // The null was read as absent and is not written, so it has to leave the expected body before
    // the comparison.
    body.erase("deleted_at");
    EXPECT_EQ(writeValue(share), body);

    for (const char* key : {"signature", "acls", "email", "dek_info"}) {
        SCOPED_TRACE(key);
        auto broken = pendingShare();
        broken[key] = nullptr;
        EXPECT_THROW(decodeJson<Share>(broken), DecodingError);
        broken.erase(key);
        EXPECT_THROW(decodeJson<Share>(broken), DecodingError);
    }
    auto empty = pendingShare();
    // An empty list satisfies the required member; null and missing, tried above, do not.
    empty["acls"] = json::array();
    EXPECT_EQ(writeValue(decodeJson<Share>(empty)).at("acls"), json::array());
}

// Where the forms differ: closed sets against text.
struct SetCase {
    const char* name;
    const char* key;
    json value;
};

class StatusAndRights : public ::testing::TestWithParam<SetCase> {};

TEST_P(StatusAndRights, FailTheStrictFormAndStayTextInTheLenient) {
    auto body = minimalLockerKey();
    body[GetParam().key] = GetParam().value;
    EXPECT_THROW(decodeJson<LockerKey>(body), DecodingError);
    // The lenient form must give back the very value the strict form has just refused, unchanged.
    EXPECT_EQ(writeValue(decodeJson<NoShareLockerKey>(body)).at(GetParam().key), GetParam().value);
}

// Unknown words and unexpected capitals are both refused by the strict form. In {"user", "admin"}
// the first right is a known one, so a single unknown entry is enough.
INSTANTIATE_TEST_SUITE_P(Cases, StatusAndRights,
                         ::testing::Values(SetCase{"Invited", "status", "invited"},
                                           SetCase{"CaseOfStatus", "status", "Accepted"},
                                           SetCase{"Admin", "item_acls", {"user", "admin"}},
                                           SetCase{"CaseOfRight", "item_acls", {"Owner"}}),
                         [](const auto& info) { return info.param.name; });

TEST(LockerKey, ReadsTheClosedSets) {
    const auto key = decodeJson<LockerKey>(fullLockerKey());
    EXPECT_EQ(key.status, LockerStatus::pending);
    // The order of the rights is kept. The extra parentheses stop the macro from splitting its
    // arguments at the comma inside the braces.
    EXPECT_EQ(key.itemAcls, (std::vector{LockerItemAcls::user, LockerItemAcls::readonly}));
}

}  // namespace
}  // namespace api
