/*
 * Checks how small API records pass between JSON and C++. The tests hand a body to decodeJson,
 * then inspect the fields or compare what writeValue gives back. A refused body surfaces as
 * DecodingError, which decodes() turns into false for the one-line tables. Longer bodies start out
 * valid and are copied before one member is spoiled, so a refusal can be put down to that member.
 */
#include "ItemFixtures.h"
#include "api/records/ContainerAndShareInfoConfig.h"
#include "api/records/ContainersCount.h"
#include "api/records/EmailValidationRecords.h"
#include "api/records/GetSharesResponseBody.h"
#include "api/records/IdentitiesTrustKeys.h"
#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "api/records/LockerUpdatingItem.h"
#include "api/records/OrganizationItemKey.h"
#include "api/records/ShareAcceptItemRequest.h"
#include "api/records/StorageValue.h"

namespace api {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The decoded value is dropped; only acceptance counts. Only DecodingError becomes false, so
// another exception type leaves the helper and fails the test instead of passing for a refusal.
template <typename T>
bool decodes(std::string_view body) {
    try {
        decodeJson<T>(body);
        return true;
    } catch (const DecodingError&) {
        return false;
    }
}

// The explicit sort lets callers compare with an alphabetical list whatever order the object
// iterates in.
std::vector<std::string> keysOf(const json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) {
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST(GetSharesResponseBody, EmptyObjectHasEveryFieldAbsent) {
    const auto share = decodeJson<GetSharesResponseBody>(std::string_view("{}"));
    // Each operand is tested for presence, not content, so a field that was filled with an empty
    // value would also fail here.
    EXPECT_FALSE(share.type || share.sharerUserId || share.sharerEmail || share.receiverUserId ||
                 share.itemId || share.email || share.deletedAt || share.createdAt || share.acls ||
                 share.keys);
    // Absent fields are left out of the output, not written as null; otherwise this would not
    // equal an empty object.
    EXPECT_EQ(writeValue(share), json::object());
}

TEST(GetSharesResponseBody, EmptyRightsStayDistinctFromMissing) {
    const auto empty = decodeJson<GetSharesResponseBody>(std::string_view(R"({"acls": []})"));
    // A present but empty list must engage the optional. Were it read as absent, the next line
    // would write {} and the difference would be lost.
    ASSERT_TRUE(empty.acls);
    EXPECT_EQ(writeValue(empty), json::parse(R"({"acls": []})"));
}

TEST(GetSharesResponseBody, ListTable) {
    using List = std::vector<GetSharesResponseBody>;
    // An explicit null for an optional field is read like a missing one, and elements of one list
    // may carry different fields.
    EXPECT_TRUE(decodes<List>(R"([{"type": null}, {"type": "pending", "sharer_user_id": 4}])"));
    EXPECT_TRUE(decodes<List>(R"([{"acls": ["owner", "user", "readonly"]}])"));
    // The first element {} decodes on its own, so the refusal comes from the second: one bad
    // element rejects the whole list and is not skipped.
    EXPECT_FALSE(decodes<List>(R"([{}, {"type": "shared"}])"));
    // One unknown right is enough to refuse the element, even next to the accepted "user".
    EXPECT_FALSE(decodes<List>(R"([{}, {"acls": ["user", "admin"]}])"));
    // Numeric text is not converted to an integer, and in the next line a number is not taken as a
    // date.
    EXPECT_FALSE(decodes<List>(R"([{"sharer_user_id": "4"}])"));
    EXPECT_FALSE(decodes<List>(R"([{"deleted_at": 1714571110}])"));
    // The keys field may be absent, but an entry that is present has to be complete; an e-mail
    // alone is not enough.
    EXPECT_FALSE(decodes<List>(R"([{"keys": [{"email": "a@example.com"}]}])"));
    // The list must be the top-level value: an object wrapped around it is not opened.
    EXPECT_FALSE(decodes<List>(R"({"shares": []})"));
}

TEST(OrganizationItemKeyRecord, ElevenMembersWithEmptyTextsRoundTrip) {
    // Empty text counts as a value: seven of these members are empty and still have to be read and
    // written back.
    const json body = json::parse(R"({"identity_key_id": "org-ik", "encrypted_item_private_key": "",
        "item_signature": "aXM=", "sharer_signature": "", "dek_info": "xchacha20poly",
        "version": "1", "encrypted_secret_private_key": "", "item_secret_signature": "",
        "secret_sharer_signature": "", "secret_signature": "", "folder_id": ""})");
    // Parsing would merge a repeated name into one member, so the count confirms that the literal
    // really covers eleven distinct keys.
    ASSERT_EQ(body.size(), 11u);
    EXPECT_EQ(writeValue(decodeJson<NoShareOrganizationItemKey>(body)), body);
    EXPECT_EQ(writeValue(decodeJson<OrganizationItemKey>(body)), body);
}

// The organisation entry as a root folder carries it.
json rootFolderOrganizationKey() {
    // Returned by value, so each caller can change or erase members without touching the body
    // another test sees.
    return json::parse(R"({"identity_key_id": "00000000-0000-0000-0000-000000000000",
        "encrypted_item_private_key": "ZWlw", "item_signature": "aXM=",
        "sharer_signature": "c2hz", "dek_info": "XChaCha20-Poly1305-IETF", "version": "1.2.0",
        "encrypted_secret_private_key": "ZXNw", "item_secret_signature": "aXNz",
        "secret_sharer_signature": "c3Nz", "secret_signature": "c3M=",
        "folder_id": "6B1F0C9A-3D2E-4F5A-8B7C-1D2E3F4A5B6C"})");
}

// These names are not in alphabetical order, so a copy has to be sorted before it is compared with
// the result of keysOf.
const std::vector<std::string> kOrganizationKeyTable{"identity_key_id",
                                                     "encrypted_item_private_key",
                                                     "item_signature",
                                                     "sharer_signature",
                                                     "dek_info",
                                                     "version",
                                                     "encrypted_secret_private_key",
                                                     "item_secret_signature",
                                                     "secret_sharer_signature",
                                                     "secret_signature",
                                                     "folder_id"};

TEST(OrganizationItemKeyStrictForm, EveryKeyIsRequiredText) {
    for (const auto& key : kOrganizationKeyTable) {
        // Null, a number and an object are each tried for each of the eleven keys, which makes 33
        // spoiled bodies. Null fails too: for these members it does not mean absent.
        for (const json& bad : {json(nullptr), json(5), json::object()}) {
            auto body = rootFolderOrganizationKey();
            body[key] = bad;
            // The try block is used because the message is checked as well as the type; the
            // failure line is reached only if the decode did not throw.
            try {
                decodeJson<OrganizationItemKey>(body);
                ADD_FAILURE() << key << " " << bad.dump();
            } catch (const DecodingError& error) {
                // Searching with rfind from position 0 can match only at the start, so this is a
                // prefix test. For "version" the message must begin with "version: expected text";
                // what follows is left open.
                EXPECT_EQ(std::string(error.what()).rfind(key + ": expected text", 0), 0u)
                    << error.what();
            }
        }
        // For a missing key only the refusal is checked, not the wording of the message.
        auto missing = rootFolderOrganizationKey();
        missing.erase(key);
        EXPECT_FALSE(decodes<OrganizationItemKey>(missing.dump())) << key;
    }
}

TEST(OrganizationItemKeyStrictForm, WritesExactlyTheElevenKeysAndDropsOthers) {
    auto body = rootFolderOrganizationKey();
    // Neither extra member belongs to the record. One is text and one is null, and both must be
    // ignored on reading without an error.
    body["organization_uuid"] = "extra";
    body["folder_name"] = nullptr;
    const auto key = decodeJson<OrganizationItemKey>(body);
    EXPECT_EQ(key.folderId, "6B1F0C9A-3D2E-4F5A-8B7C-1D2E3F4A5B6C");
    const json written = writeValue(key);
    // keysOf returns sorted names, so the table is sorted to match. Comparing whole vectors
    // catches a surplus key as well as a missing one.
    auto table = kOrganizationKeyTable;
    std::sort(table.begin(), table.end());
    EXPECT_EQ(keysOf(written), table);
    for (const auto& [name, value] : written.items()) {
        EXPECT_TRUE(value.is_string()) << name;
    }
    // Comparing with a fresh body shows that the two extras are gone and that no value changed on
    // the way.
    EXPECT_EQ(written, rootFolderOrganizationKey());
    const auto again = decodeJson<OrganizationItemKey>(written);
    EXPECT_EQ(writeValue(again), written);
}

TEST(ShareAcceptItemRequest, AlwaysIsAlwaysWritten) {
    // The item's last member is left empty and must not show up in the JSON, while the false
    // before it must: a false flag is not treated as something to omit.
    const ShareAcceptItemRequest request{"ik", {{"item-1", false, std::nullopt}}};
    EXPECT_EQ(writeValue(request), json::parse(R"({"identity_key_id": "ik",
                                                   "items": [{"item_id": "item-1",
                                                              "always": false}]})"));
    // A request without items still carries the member, as an empty array.
    EXPECT_EQ(writeValue(ShareAcceptItemRequest{"ik", {}}).at("items"), json::array());
    // On reading, "always" has no default: an item without it is refused even though its other
    // members are there.
    EXPECT_FALSE(decodes<ShareAcceptItemRequestItem>(
        R"({"item_id": "item-1", "action_signature": "c2ln"})"));
}

TEST(IdentitiesTrustKeys, Table) {
    using List = std::vector<IdentitiesTrustKeysResponse>;
    const auto bare = json::parse(R"({"identity_key_id": "ik", "email": "a@example.com",
                                       "version": "1", "dek_info": "d"})");
    auto nullFolder = bare;
    // A null folder is read as no folder, and the writer omits it, so the output equals the body
    // that never had the member.
    nullFolder["root_folder"] = nullptr;
    const auto read = decodeJson<IdentitiesTrustKeysResponse>(nullFolder);
    EXPECT_FALSE(read.publicKey);
    EXPECT_FALSE(read.rootFolder);
    EXPECT_EQ(writeValue(read), bare);

    auto withFolder = bare;
    // In a nlohmann::json initializer, a list made up of pairs that start with text becomes an
    // object, so this is a folder with three members.
    withFolder["root_folder"] = {
        {"public_key", "cGs="}, {"item_id", "root"}, {"secret_public_key", "c3Br"}};
    EXPECT_EQ(writeValue(decodeJson<IdentitiesTrustKeysResponse>(withFolder)), withFolder);

    EXPECT_EQ(decodeJson<List>(json::array({bare, withFolder})).size(), 2u);
    auto brokenFolder = withFolder;
    // The folder is optional as a whole but not in part: once present, it needs its members. The
    // intact first element does not save the list.
    brokenFolder["root_folder"].erase("secret_public_key");
    EXPECT_THROW(decodeJson<List>(json::array({bare, brokenFolder})), DecodingError);
    auto numericKey = bare;
    // A missing public_key is accepted, as the bare body shows, but a present one must be text.
    numericKey["public_key"] = 5;
    EXPECT_THROW(decodeJson<List>(json::array({numericKey})), DecodingError);
    EXPECT_THAT(decodeJson<List>(json::array()), IsEmpty());
}

TEST(ContainerAndShareInfoConfig, Table) {
    const auto body = json::parse(R"({"encrypted_user_container_config": "Y2Zn",
        "encrypted_container_share_list_items": [], "container_encryption_public_key": "ZXBr",
        "signature_public_key": "c3Br", "container_config_version": "2",
        "crypto_config_version": "1"})");
    EXPECT_EQ(writeValue(decodeJson<ContainerAndShareInfoConfig>(body)), body);
    // Null does not count as absent for required members, here one plain version and one encrypted
    // text.
    for (const char* key : {"crypto_config_version", "encrypted_user_container_config"}) {
        auto nulled = body;
        nulled[key] = nullptr;
        EXPECT_THROW(decodeJson<ContainerAndShareInfoConfig>(nulled), DecodingError) << key;
    }
    auto single = body;
    // A lone string is not wrapped into a one-element list.
    single["encrypted_container_share_list_items"] = "c2hhcmU=";
    EXPECT_THROW(decodeJson<ContainerAndShareInfoConfig>(single), DecodingError);
    // The value is kept under a similar name, which shows that the reader knows no alias for the
    // member.
    auto renamed = body;
    renamed.erase("encrypted_user_container_config");
    renamed["encrypted_container_config"] = "Y2Zn";
    EXPECT_THROW(decodeJson<ContainerAndShareInfoConfig>(renamed), DecodingError);
}

TEST(EmailValidation, Table) {
    const auto personal = json::parse(R"({"emails_b2b": [], "emails_b2c": [],
        "emails_vexo_account_users": [], "emails_non_users": ["x@example.com"]})");
    EXPECT_THAT(decodeJson<APIResponseUsersValidateEmailsModel>(personal).emailsNonUsers,
                ElementsAre("x@example.com"));
    // A missing list is not read as an empty one, although empty lists are accepted above.
    auto withoutNonUsers = personal;
    withoutNonUsers.erase("emails_non_users");
    EXPECT_THROW(decodeJson<APIResponseUsersValidateEmailsModel>(withoutNonUsers), DecodingError);
    // Three wrong shapes: null, bare text that is not in a list, and a list whose element is not
    // text.
    for (const json& list : {json(nullptr), json("a@example.com"), json::array({1})}) {
        auto broken = personal;
        broken["emails_b2c"] = list;
        EXPECT_THROW(decodeJson<APIResponseUsersValidateEmailsModel>(broken), DecodingError);
    }

    // Not const, because one member is erased below once the full body has made its round trip.
    auto organization = json::parse(R"({"emails_belong_to_organization": [],
        "emails_invited_to_organization": [], "emails_belong_to_other_organization": [],
        "emails_invited_to_other_organizations": [], "emails_b2c": [],
        "emails_vexo_account_users": [], "emails_non_users": []})");
    EXPECT_EQ(writeValue(decodeJson<APIResponseEcpUsersValidateModel>(organization)), organization);
    organization.erase("emails_invited_to_other_organizations");
    EXPECT_THROW(decodeJson<APIResponseEcpUsersValidateModel>(organization), DecodingError);

    // An empty list of addresses is written as an empty array and not left out.
    EXPECT_EQ(writeValue(APIRequestEcpUsersValidatePayload{"org", {}}),
              json::parse(R"({"organization_uuid": "org", "emails": []})"));
}

TEST(LockerUpdatingItem, KeysWritten) {
    const auto item = decodeJson<LockerItem>(testing::fullItem());
    const LockerUpdateItemKey key(item.itemKey);
    // The last argument is the organization; with none given, the key list below has eight names
    // and no organization_key_uuid.
    const LockerUpdatingItem update(item, "bmV3", "bnZz", "bmVz", key, std::nullopt);
    const auto written = writeValue(update);
    EXPECT_THAT(keysOf(written),
                ElementsAre("editor_signature", "identity_key_id", "item_id", "item_key", "value",
                            "value_signature", "value_version", "version"));
    // None of the texts passed to the constructor is "ik-1", so this value must have come from the
    // fixture item or its key.
    EXPECT_EQ(written.at("identity_key_id"), "ik-1");
    // The twelve copied fields: status, e-mails, rights and update time stay behind.
    EXPECT_EQ(keysOf(written.at("item_key")).size(), 12u);
    EXPECT_FALSE(written.at("item_key").contains("status"));

    // Copying a key that has only its minimal members must not add empty or null ones to the
    // output.
    LockerUpdateItemKey minimal(decodeJson<LockerItem>(testing::minimalItem()).itemKey);
    EXPECT_EQ(writeValue(minimal), testing::minimalItemKey());

    // An organization whose first member is empty text still counts as present, so its key is
    // written as "" instead of being dropped.
    const LockerUpdatingItem withOrganization(item, "v", "s", "e", minimal,
                                              OrganizationModel{"", "a", "b", "c", "d"});
    EXPECT_EQ(writeValue(withOrganization).at("organization_key_uuid"), "");
    // The two sides are compared as JSON, so the test needs no equality operator on the record.
    EXPECT_EQ(writeValue(decodeJson<LockerUpdatingItem>(writeValue(withOrganization))),
              writeValue(withOrganization));

    auto noDek = written;
    // The nested key is checked as strictly as the outer record: losing one required member there
    // refuses the whole update.
    noDek["item_key"].erase("dek_info");
    EXPECT_THROW(decodeJson<LockerUpdatingItem>(noDek), DecodingError);
}

TEST(StorageValue, BothMembersRequired) {
    using List = std::vector<StorageValue>;
    EXPECT_TRUE(decodes<List>(R"([{"key": "launched_count", "value": "41"}])"));
    EXPECT_FALSE(decodes<List>(R"([{"key": "launched_count"}])"));
    // The value is text even where it stands for a flag, so a JSON boolean is refused.
    EXPECT_FALSE(decodes<List>(R"([{"key": "is_file_added", "value": true}])"));
    // The stored name is not always the enumerator split at its capitals in an obvious way:
    // "googledrive" stays one word.
    EXPECT_EQ(rawText(StorageValueKey::cloudKeys), "cloud_keys");
    EXPECT_EQ(rawText(StorageValueKey::googledriveAuthRefreshToken),
              "googledrive_auth_refresh_token");
    // Pins the size of the key table, so adding or removing a key means changing this number too.
    EXPECT_EQ(std::size(EnumText<StorageValueKey>::cases), 20u);
}

TEST(ContainersCount, CountIsARequiredInteger) {
    EXPECT_EQ(decodeJson<ContainersCount>(std::string_view(R"({"count": 3})")).count, 3);
    EXPECT_FALSE(decodes<ContainersCount>("{}"));
    // The text "3" is not converted; the count has to be a JSON number.
    EXPECT_FALSE(decodes<ContainersCount>(R"({"count": "3"})"));
    EXPECT_EQ(writeValue(ContainersCount{3}), json::parse(R"({"count": 3})"));
}

}  // namespace
}  // namespace api
