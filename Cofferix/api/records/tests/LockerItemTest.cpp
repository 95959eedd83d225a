/*
 * Checks that a LockerItem survives decoding and writing, that it is strict about its nested
 * records and that its rights come from its own key. The element table starts each case from a
 * full valid item, applies a change and expects either a DecodingError or a property of the
 * decoded item, so a failure can be traced to that change. The other tests compare written JSON
 * with the fixtures or an expected object, and set rights directly on a decoded item.
 */
#include <functional>

#include "ItemFixtures.h"
#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "api/records/LockerItem.h"

namespace api {
namespace {

using nlohmann::json;
using testing::fullItem;
using testing::minimalItem;

struct ElementCase {
    const char* name;
    // Edits the full body in place before it is decoded.
    std::function<void(json&)> change;
    // Empty when the item must fail; else a check of the item read.
    std::function<void(const LockerItem&)> check;
};

class LockerItemElements : public ::testing::TestWithParam<ElementCase> {};

TEST_P(LockerItemElements, Read) {
    auto body = fullItem();
    GetParam().change(body);
    // A nullptr in the table makes an empty std::function, which tests as false; calling it would
    // throw std::bad_function_call, so the test has to return before the last line.
    if (!GetParam().check) {
        EXPECT_THROW(decodeJson<LockerItem>(body), DecodingError);
        return;
    }
    GetParam().check(decodeJson<LockerItem>(body));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockerItemElements,
    ::testing::Values(
        ElementCase{"ValueMissing", [](json& j) { j.erase("value"); }, nullptr},
        ElementCase{"KeysNull", [](json& j) { j["keys"] = nullptr; },
                    [](const LockerItem& item) { EXPECT_FALSE(item.keys); }},
        ElementCase{"KeysMissing", [](json& j) { j.erase("keys"); },
                    [](const LockerItem& item) { EXPECT_FALSE(item.keys); }},
        ElementCase{"KeysEmpty", [](json& j) { j["keys"] = json::array(); },
                    [](const LockerItem& item) {
                        // An empty list must stay distinct from an absent one: it is read as a set
                        // optional and written back as [], while a null or missing keys member
                        // leaves the optional unset. The assertion comes first because the next
                        // line dereferences the optional.
                        ASSERT_TRUE(item.keys);
                        EXPECT_TRUE(item.keys->empty());
                        EXPECT_EQ(writeValue(item).at("keys"), json::array());
                    }},
        ElementCase{"UnknownItemKeyStatus", [](json& j) { j["item_key"]["status"] = "invited"; },
                    nullptr},
        ElementCase{"ItemKeyStatusNull", [](json& j) { j["item_key"]["status"] = nullptr; },
                    [](const LockerItem& item) { EXPECT_FALSE(item.itemKey.status); }},
        ElementCase{"UnknownItemKeyAcl",
                    [](json& j) {
                        // One unknown word spoils the list: owner is valid, but admin beside it
                        // makes the whole item fail. NoShareLockerItem keeps the same words as
                        // text.
                        j["item_key"]["item_acls"] = {"owner", "admin"};
                    },
                    nullptr},
        ElementCase{"UnknownAclInNestedKey", [](json& j) { j["keys"][1]["item_acls"] = {"admin"}; },
                    nullptr},
        ElementCase{"UnknownStatusInNestedKey", [](json& j) { j["keys"][0]["status"] = "x"; },
                    nullptr},
        ElementCase{"BadPendingShare", [](json& j) { j["pending_shares"][0]["acls"] = nullptr; },
                    nullptr},
        ElementCase{"ItemIdNumber", [](json& j) { j["item_id"] = 17; }, nullptr},
        ElementCase{"UpdatedAtNumber", [](json& j) { j["updated_at"] = 1714571110; }, nullptr},
        ElementCase{"OrganizationKeyWithoutOneKey",
                    [](json& j) { j["organization_key"].erase("secret_signature"); }, nullptr},
        ElementCase{"OrganizationKeyNull", [](json& j) { j["organization_key"] = nullptr; },
                    [](const LockerItem& item) { EXPECT_FALSE(item.organizationItemKey); }},
        ElementCase{"OnlyUuidKeyFillsOrganizationKeyId",
                    [](json& j) {
                        // The two other spellings are planted to show that they are no fallback.
                        // The nested organization_key is read separately, so its org-ik is still
                        // there while organizationKeyId stays unset.
                        j.erase("organization_key_uuid");
                        j["organization_key_id"] = "other";
                        j["organizationKeyId"] = "other";
                    },
                    [](const LockerItem& item) {
                        EXPECT_FALSE(item.organizationKeyId);
                        EXPECT_EQ(item.organizationItemKey->identityKeyId, "org-ik");
                    }},
        ElementCase{"FolderValueKeyIgnored",
                    [](json& j) {
                        // The braces give the object {"name": "n"}; a key of the same name as the
                        // member must still leave folderItemValue unset.
                        j["folderItemValue"] = {{"name", "n"}};
                    },
                    [](const LockerItem& item) { EXPECT_FALSE(item.folderItemValue); }},
        ElementCase{"TextsKeptByteForByte",
                    [](json& j) { j["item_key"]["email"] = "  \u00c5nna@EXAMPLE.com "; },
                    [](const LockerItem& item) {
                        // The outer spaces, the capitals and the non-ASCII letter all come back,
                        // so reading must not trim, change case or normalise an email.
                        EXPECT_EQ(item.itemKey.email, "  \u00c5nna@EXAMPLE.com ");
                    }}),
    [](const auto& info) { return info.param.name; });

TEST(LockerItem, FullRecordRoundTrips) {
    const auto item = decodeJson<LockerItem>(fullItem());
    EXPECT_EQ(item.organizationKeyId, "org-ik");
    // The fixture has 42 as sharer_user_id and 43 as user_id, so mixing up the two members would
    // show here.
    EXPECT_EQ(item.keys->at(0).sharerUserID, 42);
    EXPECT_EQ(item.keys->at(0).status, LockerStatus::pending);
    EXPECT_EQ(item.updatedAt, "2024-05-01T13:45:10+0000");
    // JSON objects compare by content and not by key order, so this catches a lost, changed or
    // extra member but does not fix the order of writing.
    EXPECT_EQ(writeValue(item), fullItem());
}

TEST(LockerItem, MinimalRecordWritesNoSecretOrganisationOrShareKeys) {
    const auto item = decodeJson<LockerItem>(minimalItem());
    EXPECT_FALSE(item.secret);
    EXPECT_FALSE(item.organizationItemKey);
    EXPECT_FALSE(item.keys);
    EXPECT_FALSE(item.pendingShares);
    // Equality also proves that absent members are left out and not written as null, since a null
    // member would be an extra key.
    EXPECT_EQ(writeValue(item), minimalItem());
}

TEST(LockerItemKey, ConstructorTakesTheFieldsInTableOrder) {
    // Fifteen of the seventeen arguments are text, so swapping two would still compile. Each
    // therefore has a value of its own, and the written keys below show which field it reached.
    const LockerItemKey key("ik", "eipk", LockerStatus::accepted, "is", "ss", "dek", "1", "espk",
                            "iss", "sss", "sec", "folder", "me@example.com", "sharer@example.com",
                            std::vector{LockerItemAcls::owner}, "upd", "del");
    EXPECT_EQ(writeValue(key), json({{"identity_key_id", "ik"},
                                     {"encrypted_item_private_key", "eipk"},
                                     {"status", "accepted"},
                                     {"item_signature", "is"},
                                     {"sharer_signature", "ss"},
                                     {"dek_info", "dek"},
                                     {"version", "1"},
                                     {"encrypted_secret_private_key", "espk"},
                                     {"item_secret_signature", "iss"},
                                     {"secret_sharer_signature", "sss"},
                                     {"secret_signature", "sec"},
                                     {"folder_id", "folder"},
                                     {"email", "me@example.com"},
                                     {"sharer_email", "sharer@example.com"},
                                     {"item_acls", {"owner"}},
                                     {"updated_at", "upd"},
                                     {"deleted_at", "del"}}));
}

struct AclCase {
    const char* name;
    // No list and an empty list are separate cases, yet both must give neither right.
    std::optional<std::vector<LockerItemAcls>> acls;
    bool owner;
    bool readOnly;
};

class Rights : public ::testing::TestWithParam<AclCase> {};

TEST_P(Rights, ComeFromTheOwnItemKeyOnly) {
    auto item = decodeJson<LockerItem>(fullItem());
    // Set on the decoded record and not in the JSON, so the cases test the rights alone and not
    // the reader.
    item.itemKey.itemAcls = GetParam().acls;
    // The shared users' rights never count.
    item.keys->at(0).itemAcls = {{LockerItemAcls::owner, LockerItemAcls::readonly}};
    // In the User case both results must be false although keys[0] holds owner and readonly, which
    // would show a lookup in the wrong list.
    EXPECT_EQ(item.isOwner(), GetParam().owner);
    EXPECT_EQ(item.isReadOnly(), GetParam().readOnly);
}

using A = LockerItemAcls;
// The two rights are independent: a list with owner and readonly gives true for both, so
// isReadOnly must not be read as "not the owner".
INSTANTIATE_TEST_SUITE_P(
    Cases, Rights,
    ::testing::Values(AclCase{"Absent", std::nullopt, false, false},
                      AclCase{"Empty", std::vector<A>{}, false, false},
                      AclCase{"User", std::vector{A::user}, false, false},
                      AclCase{"ReadOnly", std::vector{A::readonly}, false, true},
                      AclCase{"Owner", std::vector{A::owner}, true, false},
                      AclCase{"OwnerAndReadOnly", std::vector{A::owner, A::readonly}, true, true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace api
