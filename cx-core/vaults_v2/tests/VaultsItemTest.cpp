/*
 * Reads item JSON into VaultsItem and VaultsPagedItems and writes it back, pinning the error for
 * each damaged document. Every table row starts from fullItem(), applies its change and names the
 * kind of exception, code and message expected from from_json. Small builder functions wrap one
 * another to aim a change at the item, its own key or its first pending share. The remaining tests
 * cover round trips, values that are normalised on the way, and which failures spoil a whole
 * listing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "cxcrypto/CryptoException.h"
#include "cxexception/CxCoreException.h"
#include "cxjson/CxJsonException.h"
#include "support/ExpectThrow.h"
#include "support/ItemDocuments.h"
#include "vaults/VaultsItem.h"

namespace {

using cxcore::vaults_v2::VaultsItem;
using cxcore::vaults_v2::VaultsPagedItems;
using nlohmann::json;
using vaultstest::b64OfSize;
using vaultstest::fullItem;

// Selects the exception type that the test expects. The code and message of a row are compared for
// json, crypto and core, but ignored for nothing and uuid.
enum class ReadRaises { nothing, json, crypto, core, uuid };

struct ReadCase {
    std::string name;
    std::function<void(json&)> change;
    ReadRaises raised;
    std::uint32_t type = 0;
    std::string message;
};

// Returns the change instead of making it. The key is captured by value, because the function runs
// long after the call that built it has returned.
std::function<void(json&)> erase(std::string key) {
    return [key](json& item) { item.erase(key); };
}
std::function<void(json&)> set(std::string key, json value) {
    return [key, value](json& item) { item[key] = value; };
}
// Hands the inner change a reference to the nested object, so the edit lands in the document
// itself. For example, inKey(erase("status")) removes item_key.status.
std::function<void(json&)> inKey(std::function<void(json&)> change) {
    return [change](json& item) { change(item["item_key"]); };
}
std::function<void(json&)> inShare(std::function<void(json&)> change) {
    return [change](json& item) { change(item["pending_shares"][0]); };
}

// Builds the row for an absent member. The wrapper is passed uncalled, and an empty one means the
// top level. For example, missing("status", 1070, inKey) gives missing_status_nested, code 1070
// and the message "status field is missing", which doesn't say where the member belongs.
ReadCase missing(
    std::string key, std::uint32_t code,
    std::function<std::function<void(json&)>(std::function<void(json&)>)> where = nullptr) {
    auto change = erase(key);
    return {"missing_" + key + (where ? "_nested" : ""), where ? where(change) : change,
            ReadRaises::json, code, key + " field is missing"};
}

class VaultsItemRead : public testing::TestWithParam<ReadCase> {};

TEST_P(VaultsItemRead, RaisesTheTableErrorOrReads) {
    const auto& c = GetParam();
    auto document = fullItem();
    c.change(document);
    VaultsItem item;
    switch (c.raised) {
        case ReadRaises::nothing:
            EXPECT_NO_THROW(from_json(document, item));
            break;
        case ReadRaises::json:
            EXPECT_CX_THROW(from_json(document, item), cxjson::CxJsonException, c.type, c.message);
            break;
        case ReadRaises::crypto:
            EXPECT_CX_THROW(from_json(document, item), cxcrypto::CryptoException, c.type,
                            c.message);
            break;
        case ReadRaises::core:
            EXPECT_CX_THROW(from_json(document, item), cxexception::CxException, c.type, c.message);
            break;
        case ReadRaises::uuid:
            EXPECT_THROW(from_json(document, item), cxuuid::UuidException);
            break;
    }
}

const std::string kType = "Invalid datatype for key ";

// A missing required member has a code of its own, while a wrong type gives 1000 with the member's
// name. Optional members may be absent or null, but not of another type. The item_key member lies
// between: null is accepted, absence is not. Public keys must have exactly 32 bytes, and 31 and 33
// fail with different messages. Roles that aren't text make the JSON library raise its error 302,
// which must come out as the core's 2008.
INSTANTIATE_TEST_SUITE_P(
    Table, VaultsItemRead,
    testing::Values(
        missing("item_id", 1029), missing("value", 1082), missing("encrypted_value_key", 1021),
        missing("type", 1073), missing("public_key", 1055), missing("value_signature", 1084),
        missing("editor_signature", 1016), missing("dek_info", 1011), missing("version", 1086),
        missing("value_version", 1085), missing("updated_at", 1074), missing("last_used_at", 1038),
        missing("item_key", 1030), missing("keys", 1037), missing("pending_shares", 1054),
        missing("editor_identity_key_id", 1015), missing("secret_version", 1061),
        missing("identity_key_id", 1088, inKey), missing("sharer_email", 1063, inKey),
        missing("sharer_identity_key_id", 1064, inKey),
        missing("encrypted_item_private_key", 1018, inKey), missing("status", 1070, inKey),
        missing("item_signature", 1032, inKey), missing("sharer_signature", 1066, inKey),
        missing("item_acls", 1027, inKey), missing("sharer_user_id", 1067, inKey),
        missing("email", 1017, inShare), missing("signature", 1068, inShare),
        missing("acls", 1003, inShare),
        ReadCase{"optional_members_absent",
                 [](json& item) {
                     for (const char* key :
                          {"deleted_at", "organization_key_uuid", "secret_public_key",
                           "encrypted_secret_key", "secret", "secret_editor_signature",
                           "secret_signature", "value_secret_signature"}) {
                         item.erase(key);
                     }
                 },
                 ReadRaises::nothing},
        ReadCase{"optional_members_null", set("deleted_at", nullptr), ReadRaises::nothing},
        ReadCase{"item_key_null", set("item_key", nullptr), ReadRaises::nothing},
        ReadCase{"item_key_text", set("item_key", "key"), ReadRaises::json, 1000,
                 kType + "item_key. Expected datatype object or null"},
        ReadCase{"keys_object", set("keys", json::object()), ReadRaises::json, 1000,
                 kType + "keys. Expected datatype array"},
        ReadCase{"dek_info_number", set("dek_info", 1), ReadRaises::json, 1000,
                 kType + "dek_info. Expected datatype string"},
        ReadCase{"optional_of_wrong_type", set("deleted_at", 5), ReadRaises::json, 1000,
                 kType + "deleted_at. Expected datatype string"},
        ReadCase{"sharer_user_id_text", inKey(set("sharer_user_id", "12")), ReadRaises::json, 1000,
                 kType + "sharer_user_id. Expected datatype number"},
        ReadCase{"public_key_31_bytes", set("public_key", b64OfSize(31)), ReadRaises::crypto, 2000,
                 "Not enough data to fill buffer while decoding from base64"},
        ReadCase{"public_key_33_bytes", set("public_key", b64OfSize(33)), ReadRaises::crypto, 2000,
                 "Decode from base64 failed"},
        ReadCase{"value_with_line_break",
                 [](json& item) {
                     // The break falls after 8 characters, between two groups of four, so the text
                     // is otherwise intact and the break alone causes the refusal.
                     auto text = item["value"].get<std::string>();
                     item["value"] = text.substr(0, 8) + "\n" + text.substr(8);
                 },
                 ReadRaises::crypto, 2000, "Decode from base64 failed"},
        ReadCase{"type_tree", set("type", "tree"), ReadRaises::core, 2029,
                 "Invalid item type: tree"},
        ReadCase{"role_with_capital", inKey(set("item_acls", {"Owner"})), ReadRaises::core, 2034,
                 "Share role Owner is not supported"},
        ReadCase{"bad_item_id", set("item_id", "not-a-uuid"), ReadRaises::uuid},
        // What the JSON library itself refuses stays inside the core's errors.
        ReadCase{"role_number", inKey(set("item_acls", {1})), ReadRaises::core, 2008,
                 "Invalid item key in the response (JSON error 302)"},
        ReadCase{"share_role_null", inShare(set("acls", {nullptr})), ReadRaises::core, 2008,
                 "Invalid pending share in the response (JSON error 302)"},
        ReadCase{"listed_key_role_object",
                 [](json& item) { item["keys"][1]["item_acls"] = {json::object()}; },
                 ReadRaises::core, 2008, "Invalid item key in the response (JSON error 302)"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(VaultsItem, WritesBackEveryTextAsRead) {
    const auto document = fullItem();
    VaultsItem item;
    from_json(document, item);
    json written;
    to_json(written, item);
    // JSON objects compare without regard to key order, so this requires the same members and
    // values, not the same text.
    EXPECT_EQ(written, document);
}

TEST(VaultsItem, EmptyMembersAreWrittenAsTheyWereRead) {
    auto document = fullItem();
    document["item_key"] = nullptr;
    document["keys"] = json::array();
    document["deleted_at"] = nullptr;
    document.erase("secret");
    VaultsItem item;
    from_json(document, item);
    EXPECT_FALSE(item.itemKey);
    EXPECT_FALSE(item.deletedAt);
    json written;
    to_json(written, item);
    // Absence isn't written uniformly: an empty item_key stays as null and empty keys as an array,
    // while optional members lose their key. A null deleted_at therefore comes back as absent.
    // Since at() throws for a missing key, this also proves that the null is written.
    EXPECT_TRUE(written.at("item_key").is_null());
    EXPECT_EQ(written.at("keys"), json::array());
    EXPECT_FALSE(written.contains("deleted_at"));
    EXPECT_FALSE(written.contains("secret"));
}

// A version that isn't three plain numbers raises no error but becomes 0.0.0, so the original text
// is lost on writing. A user id of 12.9 is cut to 12, not rounded to 13.
TEST(VaultsItem, UnreadableVersionsReadAsZeroAndFractionsAreCut) {
    for (const char* text : {"1.2", "1.2.3.4", "v1.2.3"}) {
        auto document = fullItem();
        document["version"] = text;
        document["item_key"]["sharer_user_id"] = 12.9;
        VaultsItem item;
        from_json(document, item);
        json written;
        to_json(written, item);
        EXPECT_EQ(written["version"], "0.0.0") << text;
        EXPECT_EQ(item.itemKey->sharerUserId, 12);
    }
}

TEST(VaultsItem, TypeHeldOutsideTheThreeIsWrittenAsItem) {
    VaultsItem item;
    from_json(fullItem(), item);
    // Set by a cast, because reading refuses an unknown type text with 2029 and can't produce such
    // a value.
    item.type = static_cast<zkapi::item_type>(3);
    json written;
    to_json(written, item);
    EXPECT_EQ(written["type"], "item");
}

TEST(VaultsPagedItems, UnsupportedRolesBecomeDeletedItemsAndOtherFailuresFailAll) {
    auto deleted = fullItem();
    // An unknown role that is well-formed text is the one failure here that turns an element into
    // a deleted item.
    deleted["pending_shares"][0]["acls"] = {"admin"};
    deleted["item_deleted_at"] = "2026-12-04 10:00:00.000000";
    const json listing = {fullItem(), deleted};
    VaultsPagedItems items;
    from_json(listing, items);
    ASSERT_EQ(items.items.size(), 1u);
    ASSERT_EQ(items.deletedItems.size(), 1u);
    EXPECT_EQ(items.deletedItems[0].itemDeletedAt, "2026-12-04 10:00:00.000000");
    json written;
    to_json(written, items);
    // Both kinds are written to the same array: one item and one deleted item make two.
    EXPECT_EQ(written.at("items").size(), 2u);

    // Being treated as deleted has its own requirement: without item_deleted_at the whole listing
    // fails, even though the first element is good.
    deleted.erase("item_deleted_at");
    EXPECT_CX_THROW(from_json(json{fullItem(), deleted}, items), cxjson::CxJsonException, 1028,
                    "item_deleted_at field is missing");
    auto badType = fullItem();
    badType["type"] = "tree";
    EXPECT_CX_THROW(from_json(json{badType}, items), cxcore::CxCoreException, 2029,
                    "Invalid item type: tree");
    // A bare number has no members at all, so it is reported as lacking the first required one,
    // item_id.
    EXPECT_CX_THROW(from_json(json{fullItem(), 7}, items), cxjson::CxJsonException, 1029,
                    "item_id field is missing");
    // A malformed element is no deleted item, even when its deleted-item members read.
    auto malformed = deleted;
    // Restores the member erased above, so the numeric role is the only thing wrong. Unlike
    // "admin" it is malformed, not unsupported, and must fail the listing.
    malformed["item_deleted_at"] = "2026-12-04 10:00:00.000000";
    malformed["pending_shares"][0]["acls"] = {3};
    EXPECT_CX_THROW(from_json(json{fullItem(), malformed}, items), cxcore::CxCoreException, 2008,
                    "Invalid pending share in the response (JSON error 302)");
}

}  // namespace

namespace {

// An item's value reads only from the one Base64 text that writing it back gives (padding as
// written, no spare bits, nothing else): the tree item is opened from its value's text as
// listed, which must be the text the item's JSON would hold.
TEST(VaultsItem, AValueReadsOnlyFromTheTextItIsWrittenBackAs) {
    // The texts cover each padding length: two signs, one sign and none.
    for (const std::string text : {"", "QQ==", "QUI=", "QUJD", "AAECAwQFBgcICQ=="}) {
        auto document = fullItem();
        document["value"] = text;
        VaultsItem item;
        from_json(document, item);
        json written;
        to_json(written, item);
        EXPECT_EQ(written.at("value"), text);
    }
    // In "QR==" the last letter differs from "QQ==" only in bits that the single decoded byte
    // doesn't use, so a lenient decoder would read both alike and write back "QQ=="; "QUJ="
    // relates to "QUI=" in the same way. The others have wrong padding, white space, letters of
    // the URL-safe alphabet or a second text after the padding.
    for (const std::string text :
         {"QR==", "QUJ=", "QQ", "QQ=", "QQ===", " QQ==", "QQ==\n", "Q Q==", "QQ-_", "QQ==QQ=="}) {
        auto document = fullItem();
        document["value"] = text;
        VaultsItem item;
        EXPECT_THROW(from_json(document, item), cxexception::CxException) << text;
    }
}

}  // namespace
