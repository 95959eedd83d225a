/*
 * Checks the User record and the records attached to it: field decoding, roles, stored keychains,
 * rebuilding from stored pieces and writing back. Many tests take a complete or minimal JSON user,
 * apply one change and compare the members or the start of the refusal text. The decode functions
 * that take a logger report failure as an empty result plus a log line, while api::decodeJson
 * throws with the path of the bad key, so some tests run both on the same input. Identity and
 * keychain are not part of the user's JSON; they are attached separately and left out on writing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "account/records/User.h"
#include "account/testsupport/OrganizationFixtures.h"
#include "api/ResponseDecoding.h"
#include "api/records/DecodingError.h"
#include "api/records/JsonReader.h"
#include "api/testing/RecordingDoubles.h"

namespace {

using cofferix::User;
using Json = nlohmann::json;
using Role = User::OrganizationUserRole;

// The length is passed explicitly, so a zero byte inside the text would not cut it short.
QByteArray bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

// A bare literal converts to std::string and to Json alike, which would make the call ambiguous.
// Callers therefore wrap literals in std::string when they mean raw bytes rather than a quoted
// JSON string.
QByteArray bytes(const Json& json) {
    return bytes(json.dump());
}

// The smallest user that decodes. Leaving out the optional keys here lets the round-trip test show
// that they are not written as null.
Json requiredUser() {
    return {{"id", 7},
            {"email", "ada@example.com"},
            {"salt", "c2FsdHNhbHRzYWx0c2FsdA=="},
            {"created_at", "2024-01-02T03:04:05+0000"},
            {"updated_at", "2024-01-02T03:04:05+0000"},
            {"verified", true}};
}

// The kind goes into two members, so "vaults" gives the item_id "item-vaults" and the item_type
// "vaults"; the field checks rely on both.
Json organizationItem(const std::string& kind) {
    return {{"item_id", "item-" + kind},
            {"type", "folder"},
            {"public_key", "cHVi"},
            {"secret_public_key", "c2Vj"},
            {"item_type", kind}};
}

// The caller passes the finished items array, which may be empty. The other nine values are fixed.
Json organizationKey(Json items) {
    return {{"uuid", "key-uuid"},
            {"organization_uuid", "org-uuid"},
            {"encrypted_secret_private_key", "ZXNw"},
            {"encrypted_item_private_key", "ZWlw"},
            {"secret_public_key", "c3Br"},
            {"item_public_key", "aXBr"},
            {"item_secret_signature", "aXNz"},
            {"item_signature", "aXM="},
            {"secret_signature", "c3M="},
            {"items", std::move(items)}};
}

// The round trip must give back exactly this object, so a key that the record does not keep cannot
// be added here. The order of the items, groups and then vaults, is relied on by the "Complete"
// case.
Json completeUser() {
    auto user = requiredUser();
    user["cloud_uri"] = "https://cloud.example.com/ada";
    user["uuid"] = "0f8fad5b-d9cb-469f-a165-70867728950e";
    user["test_group"] = 12;
    user["organization_settings"] = Json::array({accounttest::organizationSettingsJson("sso")});
    user["organization_user"] = accounttest::organizationUserJson("owner");
    user["organization_key"] =
        organizationKey(Json::array({organizationItem("groups"), organizationItem("vaults")}));
    user["organization_invites"] = Json::array({accounttest::organizationInviteJson()});
    return user;
}

const Json kIdentity = {{"identity_id", "42"},
                        {"keys",
                         {{{"identity_key_id", "8e0c2f6a-1111-4222-8333-944445555666"},
                           {"public_key", "cHVi"},
                           {"dek_info", "XChaCha20-Poly1305-IETF"},
                           {"version", "1.2.0"}}}}};

// One bare keychain object; tests wrap it in an array themselves where they need that stored form.
Json keychainJson() {
    return {{"guid", "kc-1"},
            {"public_key", "cHVi"},
            {"encrypted_private_key", "ZXBr"},
            {"encrypted_recovery_key", "ZXJr"},
            {"dek_info", "XChaCha20-Poly1305-IETF"},
            {"active", true},
            {"updated_at", "2024-03-01T10:20:30+0000"},
            {"version", "1.0.0"}};
}

// The description of the reader's refusal, or "" when the JSON reads as T.
template <typename T>
std::string refusal(const Json& json) {
    // Catches DecodingError alone, so a failure of another kind still surfaces as a failed test
    // instead of a description.
    try {
        api::decodeJson<T>(json);
        return {};
    } catch (const api::DecodingError& error) {
        return error.what();
    }
}

struct FieldCase {
    const char* name;
    // Applied to the complete user before decoding; it may also replace the whole document, as
    // "RequiredOnly" does.
    std::function<void(Json&)> change;
    // The start of the described error ("" when the user decodes).
    std::string refusedAt;
    // Runs when the user decodes. The default does nothing, for cases that state just that a
    // change is accepted.
    std::function<void(const User&)> check = [](const User&) {};
};

class UserRecordFields : public testing::TestWithParam<FieldCase> {};

TEST_P(UserRecordFields, DecodeStrictAndOptionalKeys) {
    // Starting from the complete user means that one change is the sole difference, so the outcome
    // can be put down to it.
    auto json = completeUser();
    GetParam().change(json);
    apitest::LogCapture log;
    const auto user = cofferix::decode<User>(bytes(json), true, log.logger());
    // Computed up front so that it can also explain an unexpected refusal in the assertion below.
    const auto description = refusal<User>(json);
    if (GetParam().refusedAt.empty()) {
        // ASSERT rather than EXPECT, because the lines below dereference the optional.
        ASSERT_TRUE(user.has_value()) << description;
        EXPECT_EQ(log.count("Error: trying to decode"), 0u);
        // These hold for every accepted case, including the one whose JSON carries both an
        // identity and a keychain key.
        EXPECT_FALSE(user->identity.has_value());
        EXPECT_FALSE(user->keychain.has_value());
        GetParam().check(*user);
    } else {
        EXPECT_FALSE(user.has_value());
        EXPECT_EQ(log.count("Error: trying to decode User"), 1u);
        // Compared as a prefix, so a case may pin just the key, as with "id: ", or the full
        // reason, as with "organization_key.items: missing".
        EXPECT_EQ(description.rfind(GetParam().refusedAt, 0), 0u) << description;
    }
}

void erase(Json& json, const char* key) {
    json.erase(key);
}

// Required keys are refused when absent, null or mistyped. Optional keys accept absence and null
// but still refuse a wrong type: test_group as null gives none, while "12" as text fails the user.
// Faults in nested records are reported with their path, including the array index.
INSTANTIATE_TEST_SUITE_P(
    Table, UserRecordFields,
    testing::Values(
        FieldCase{"Complete", [](Json&) {}, "",
                  [](const User& user) {
                      EXPECT_EQ(user.id, 7);
                      EXPECT_EQ(user.email, "ada@example.com");
                      EXPECT_TRUE(user.verified);
                      EXPECT_EQ(user.cloudUri, "https://cloud.example.com/ada");
                      EXPECT_EQ(user.testGroup, 12);
                      // A failed ASSERT leaves this lambda at once, which keeps the indexed reads
                      // below from running on a missing key or a short list.
                      ASSERT_TRUE(user.organizationKey.has_value());
                      ASSERT_EQ(user.organizationKey->items.size(), 2u);
                      EXPECT_EQ(user.organizationKey->items[0].organizationItemType(),
                                cofferix::OrganizationItemType::groups);
                      EXPECT_EQ(user.organizationKey->items[1].organizationItemType(),
                                cofferix::OrganizationItemType::vaults);
                      EXPECT_EQ(user.organizationKey->items[1].itemId, "item-vaults");
                      ASSERT_EQ(user.organizationInvites->size(), 1u);
                      EXPECT_EQ(user.organizationInvites->at(0).organization.title, "Example Ltd");
                      ASSERT_EQ(user.organizationSettings->size(), 1u);
                      EXPECT_EQ(user.organizationSettings->at(0).key, "sso");
                      EXPECT_EQ(user.organizationUser->status, "active");
                      EXPECT_EQ(user.organizationUserRole(), Role::owner);
                  }},
        FieldCase{"RequiredOnly", [](Json& json) { json = requiredUser(); }, "",
                  [](const User& user) {
                      // Each optional converts to true when it holds a value, so one expression
                      // covers the seven optional members; identity and keychain are checked by
                      // the test body.
                      EXPECT_FALSE(user.cloudUri || user.uuid || user.testGroup ||
                                   user.organizationInvites || user.organizationSettings ||
                                   user.organizationUser || user.organizationKey);
                  }},
        FieldCase{"MissingVerified", [](Json& json) { erase(json, "verified"); }, "verified: "},
        FieldCase{"NullVerified", [](Json& json) { json["verified"] = nullptr; }, "verified: "},
        FieldCase{"VerifiedAsText", [](Json& json) { json["verified"] = "true"; }, "verified: "},
        FieldCase{"MissingId", [](Json& json) { erase(json, "id"); }, "id: "},
        FieldCase{"IdAsText", [](Json& json) { json["id"] = "7"; }, "id: "},
        FieldCase{"IdWithFraction", [](Json& json) { json["id"] = 7.5; }, "id: "},
        FieldCase{"IdAboveSigned64Bits",
                  [](Json& json) { json["id"] = std::uint64_t{9223372036854775808u}; }, "id: "},
        FieldCase{"MissingSalt", [](Json& json) { erase(json, "salt"); }, "salt: "},
        FieldCase{"NumberAsEmail", [](Json& json) { json["email"] = 5; }, "email: "},
        FieldCase{"AnyTextAsCreatedAt", [](Json& json) { json["created_at"] = "last Tuesday"; }, "",
                  [](const User& user) { EXPECT_EQ(user.createdAt, "last Tuesday"); }},
        FieldCase{"DateAsNumber", [](Json& json) { json["updated_at"] = 1700000000; },
                  "updated_at: "},
        FieldCase{"NullCloudUri", [](Json& json) { json["cloud_uri"] = nullptr; }, "",
                  [](const User& user) { EXPECT_FALSE(user.cloudUri); }},
        FieldCase{"MissingCloudUri", [](Json& json) { erase(json, "cloud_uri"); }, "",
                  [](const User& user) { EXPECT_FALSE(user.cloudUri); }},
        FieldCase{"NumberAsCloudUri", [](Json& json) { json["cloud_uri"] = 1; }, "cloud_uri: "},
        FieldCase{"TestGroupAsText", [](Json& json) { json["test_group"] = "12"; }, "test_group: "},
        FieldCase{"NullTestGroup", [](Json& json) { json["test_group"] = nullptr; }, "",
                  [](const User& user) { EXPECT_FALSE(user.testGroup); }},
        FieldCase{"OrganizationUserAsArray",
                  [](Json& json) { json["organization_user"] = Json::array({Json::object()}); },
                  "organization_user: expected object, got array"},
        FieldCase{"OrganizationUserAsText", [](Json& json) { json["organization_user"] = "x"; },
                  "organization_user: expected object, got string"},
        FieldCase{"InvitesAsObject",
                  [](Json& json) { json["organization_invites"] = Json::object(); },
                  "organization_invites: expected array, got object"},
        FieldCase{"SettingsWithANumber",
                  [](Json& json) {
                      // The valid entry comes first and the bare number second, so the expected
                      // path carries index 1 and shows that the reader got past entry 0.
                      json["organization_settings"] =
                          Json::array({accounttest::organizationSettingsJson("sso"), 4});
                  },
                  "organization_settings[1]: expected object, got number"},
        FieldCase{"RoleAsNumber", [](Json& json) { json["organization_user"]["role"] = 1; },
                  "organization_user.role: expected text, got number"},
        FieldCase{"NoRole", [](Json& json) { json["organization_user"].erase("role"); },
                  "organization_user.role: missing"},
        FieldCase{"EmptyInvites", [](Json& json) { json["organization_invites"] = Json::array(); },
                  "",
                  [](const User& user) {
                      // An empty array must give a list without entries, not an absent one; the
                      // two are told apart by whether the optional is set.
                      ASSERT_TRUE(user.organizationInvites);
                      EXPECT_TRUE(user.organizationInvites->empty());
                  }},
        FieldCase{"NullOrganizationKey", [](Json& json) { json["organization_key"] = nullptr; }, "",
                  [](const User& user) { EXPECT_FALSE(user.organizationKey); }},
        FieldCase{"OrganizationKeyWithoutItems",
                  [](Json& json) { json["organization_key"].erase("items"); },
                  "organization_key.items: missing"},
        FieldCase{"OrganizationKeyWithNoItems",
                  [](Json& json) { json["organization_key"]["items"] = Json::array(); }, "",
                  [](const User& user) { EXPECT_TRUE(user.organizationKey->items.empty()); }},
        FieldCase{"OrganizationItemWithNullType",
                  [](Json& json) { json["organization_key"]["items"][0]["type"] = nullptr; },
                  "organization_key.items[0].type: expected text, got null"},
        FieldCase{"OrganizationItemOfUnknownKind",
                  [](Json& json) { json["organization_key"]["items"][0]["item_type"] = "Vaults"; },
                  "",
                  [](const User& user) {
                      // The text is kept as sent, while organizationItemType() matches letter case
                      // and gives none for "Vaults". An unfamiliar kind thus does not cost the
                      // user the whole record.
                      EXPECT_EQ(user.organizationKey->items[0].itemType, "Vaults");
                      EXPECT_FALSE(user.organizationKey->items[0].organizationItemType());
                  }},
        FieldCase{"IdentityAndKeychainKeysIgnored",
                  [](Json& json) {
                      // The values are well-formed, so it is the keys themselves that a user
                      // ignores. The test body then finds both members empty.
                      json["identity"] = kIdentity;
                      json["keychain"] = keychainJson();
                      json["unlisted"] = Json::array({1, 2});
                  },
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserRecord, NotAnObjectOrNotJsonIsRefused) {
    // The empty text and "{" are not JSON at all, while the other three parse but are no objects.
    // Both sorts must end in an empty result and one log line.
    for (const char* text : {"", "[]", "null", "{", "\"user\""}) {
        // A new capture for each text keeps the count at one; a shared one would add up over the
        // loop.
        apitest::LogCapture log;
        EXPECT_FALSE(cofferix::decode<User>(bytes(std::string(text)), true, log.logger())) << text;
        EXPECT_EQ(log.count("Error: trying to decode User"), 1u) << text;
    }
}

TEST(UserRecord, IdsAboveDoublePrecisionStayExact) {
    // A double has 53 significant bits, so 2^53 + 1 would turn from 9007199254740993 into
    // 9007199254740992 if it passed through one, and 2^62 + 1 would lose its last digit's worth in
    // the same way.
    constexpr std::int64_t kId = (std::int64_t{1} << 62) + 1;
    constexpr std::int64_t kGroup = (std::int64_t{1} << 53) + 1;
    // Written out as text so that the decoder has to parse these very digits.
    const std::string text = R"({"id":4611686018427387905,"email":"e","salt":"s",)"
                             R"("created_at":"c","updated_at":"u","verified":false,)"
                             R"("test_group":9007199254740993})";
    apitest::LogCapture log;
    const auto user = cofferix::decode<User>(bytes(text), true, log.logger());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id, kId);
    EXPECT_EQ(user->testGroup, kGroup);
    const auto written = cofferix::encode(*user, log.logger());
    ASSERT_TRUE(written);
    // Searches the raw bytes instead of parsing them again, so the digits themselves are compared.
    EXPECT_NE(written->indexOf("\"id\":4611686018427387905"), -1);
    EXPECT_NE(written->indexOf("\"test_group\":9007199254740993"), -1);
}

struct RoleCase {
    const char* name;
    std::optional<std::string> roleText;  // none: no membership
    // None stands for a missing membership and for a role text that matches no known role.
    std::optional<Role> role;
};

class UserRecordRoles : public testing::TestWithParam<RoleCase> {};

TEST_P(UserRecordRoles, ComeFromTheMembershipRoleText) {
    auto json = requiredUser();
    // Without a role text the organization_user key stays absent, which is how the "NoMembership"
    // case arises.
    if (GetParam().roleText) {
        json["organization_user"] = accounttest::organizationUserJson(*GetParam().roleText);
    }
    const auto user = api::decodeJson<User>(json);
    EXPECT_EQ(user.organizationUserRole(), GetParam().role);
}

// Role names match exactly. A capital letter, a leading space or an empty text gives no role, yet
// the user still decodes, since decodeJson would throw otherwise.
INSTANTIATE_TEST_SUITE_P(Table, UserRecordRoles,
                         testing::Values(RoleCase{"Admin", "admin", Role::admin},
                                         RoleCase{"Owner", "owner", Role::owner},
                                         RoleCase{"User", "user", Role::user},
                                         RoleCase{"Readonly", "readonly", Role::readonly},
                                         RoleCase{"UpperCaseAdmin", "Admin", std::nullopt},
                                         RoleCase{"CapitalisedOwner", "Owner", std::nullopt},
                                         RoleCase{"PaddedOwner", " owner", std::nullopt},
                                         RoleCase{"EmptyRole", "", std::nullopt},
                                         RoleCase{"NoMembership", std::nullopt, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeychainCase {
    const char* name;
    std::function<void(Json&)> change;
    std::string refusedAt;  // "" when the record decodes
    // Looked at when the record decodes; false means that the algorithm was dropped while the rest
    // was accepted.
    bool hasDekInfo = true;
};

class UserRecordKeychainFields : public testing::TestWithParam<KeychainCase> {};

// dek_info is the one key treated leniently here: another algorithm, null, absence or a number
// leaves it empty instead of refusing the keychain.
TEST_P(UserRecordKeychainFields, DecodeWithLenientAlgorithmOnly) {
    auto json = keychainJson();
    GetParam().change(json);
    const auto description = refusal<User::Keychain>(json);
    apitest::LogCapture log;
    // decodeStored gives no reason for a failure, so the description comes from reading the same
    // JSON directly above.
    const auto keychain = User::Keychain::decodeStored(bytes(json), log.logger());
    if (GetParam().refusedAt.empty()) {
        ASSERT_TRUE(keychain) << description;
        EXPECT_EQ(keychain->dekInfo.has_value(), GetParam().hasDekInfo);
        EXPECT_EQ(log.count("Error: trying to decode"), 0u);
    } else {
        EXPECT_FALSE(keychain);
        EXPECT_EQ(log.count("Error: trying to decode Keychain"), 1u);
        EXPECT_EQ(description.rfind(GetParam().refusedAt, 0), 0u) << description;
    }
}

// Unlike the user's own dates, which are kept as text, the keychain's updated_at is parsed and
// must carry an offset. The version needs its three parts and no prefix, so "1.2" and "v1.0.0" are
// both refused.
INSTANTIATE_TEST_SUITE_P(
    Table, UserRecordKeychainFields,
    testing::Values(
        KeychainCase{"Complete", [](Json&) {}, ""},
        KeychainCase{"OtherAlgorithm", [](Json& json) { json["dek_info"] = "AES-256-GCM"; }, "",
                     false},
        KeychainCase{"NullAlgorithm", [](Json& json) { json["dek_info"] = nullptr; }, "", false},
        KeychainCase{"MissingAlgorithm", [](Json& json) { json.erase("dek_info"); }, "", false},
        KeychainCase{"AlgorithmAsNumber", [](Json& json) { json["dek_info"] = 1; }, "", false},
        KeychainCase{"MissingGuid", [](Json& json) { json.erase("guid"); }, "guid: missing"},
        KeychainCase{"NullRecoveryKey",
                     [](Json& json) { json["encrypted_recovery_key"] = nullptr; },
                     "encrypted_recovery_key: "},
        KeychainCase{"ActiveAsText", [](Json& json) { json["active"] = "yes"; }, "active: "},
        KeychainCase{"DateWithoutOffset",
                     [](Json& json) { json["updated_at"] = "2024-03-01T10:20:30"; },
                     "updated_at: "},
        KeychainCase{"ShortVersion", [](Json& json) { json["version"] = "1.2"; },
                     "version: expected semantic version"},
        KeychainCase{"PrefixedVersion", [](Json& json) { json["version"] = "v1.0.0"; },
                     "version: expected semantic version"},
        KeychainCase{"VersionAsNumber", [](Json& json) { json["version"] = 1; }, "version: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserRecord, StoredKeychainForms) {
    const auto record = keychainJson();
    struct Case {
        const char* name;
        std::optional<QByteArray> data;
        bool decodes;
        // How many lines about a failed Keychain are expected, which separates a quiet absence
        // from data that could not be read.
        std::size_t logged;
    };
    // No bytes at all is a normal state and logs nothing. A bare object and an array holding it
    // give the same keychain, whereas an empty array counts as a failure and logs one line.
    const Case cases[] = {
        {"NoBytes", std::nullopt, false, 0},
        {"Array", bytes(Json::array({record})), true, 0},
        {"Object", bytes(record), true, 0},
        {"EmptyArray", bytes(std::string("[]")), false, 1},
        {"ArrayOfBadRecord", bytes(Json::array({Json::object()})), false, 1},
        {"NotJson", bytes(std::string("not json")), false, 1},
    };
    for (const auto& c : cases) {
        apitest::LogCapture log;
        const auto keychain = User::Keychain::decodeStored(c.data, log.logger());
        EXPECT_EQ(keychain.has_value(), c.decodes) << c.name;
        if (keychain) {
            EXPECT_EQ(keychain->guid, "kc-1") << c.name;
        }
        EXPECT_EQ(log.count("Error: trying to decode Keychain"), c.logged) << c.name;
        // Whichever stored form was tried, a failure is reported under the name Keychain, and
        // reading a bare object leaves no line about a failed array.
        EXPECT_EQ(log.count("Error: trying to decode Array"), 0u) << c.name;
    }
}

struct RebuildCase {
    const char* name;
    // Filled by position in the table: the bytes of the user, of the identity and of the keychain.
    User::StoredPieces stored;
    bool user;
    bool identity;
    bool keychain;
    std::vector<std::string> logged;  // the decoder's lines
};

class UserRecordRebuild : public testing::TestWithParam<RebuildCase> {};

TEST_P(UserRecordRebuild, GoesByTheStoredPieces) {
    const auto& c = GetParam();
    apitest::LogCapture log;
    const auto user = User::rebuildCurrent(c.stored, log.logger());
    // Stops here on a mismatch. When no user is expected, the block below is skipped and just the
    // log is checked.
    ASSERT_EQ(user.has_value(), c.user);
    if (user) {
        EXPECT_EQ(user->identity.has_value(), c.identity);
        EXPECT_EQ(user->keychain.has_value(), c.keychain);
        if (user->identity) {
            EXPECT_EQ(user->identity->id, "42");
        }
    }
    // The total is compared first and then each listed line must occur once, so together they rule
    // out further decoder errors. Listing the same line twice for a case would fail.
    EXPECT_EQ(log.count("Error: trying to decode"), c.logged.size());
    for (const auto& line : c.logged) {
        EXPECT_EQ(log.count(line), 1u) << line;
    }
}

// Constants in one source file are initialised in the order of their definitions, so
// kIdentityBytes depends on kIdentity standing further up.
const QByteArray kUserBytes = bytes(completeUser());
const QByteArray kIdentityBytes = bytes(kIdentity);
const QByteArray kKeychainBytes = bytes(Json::array({keychainJson()}));
// Ends right after the colon, so parsing fails whatever record is expected, and the same bytes can
// serve as a broken user or a broken identity.
const QByteArray kBadBytes = bytes(std::string("{\"x\":"));

// The user's bytes decide first: without them the result is empty and nothing is logged, whatever
// else is stored. Identity bytes then take precedence over the keychain even when they do not
// decode: broken identity bytes beside a good keychain give a user with neither, and one log line.
// The keychain is attached when no identity bytes are stored.
INSTANTIATE_TEST_SUITE_P(
    Table, UserRecordRebuild,
    testing::Values(
        RebuildCase{"NothingStored", {}, false, false, false, {}},
        RebuildCase{"OnlyPiecesWithoutUser",
                    {std::nullopt, kIdentityBytes, kKeychainBytes},
                    false,
                    false,
                    false,
                    {}},
        RebuildCase{"UserThatDoesNotDecode",
                    {kBadBytes, kIdentityBytes, std::nullopt},
                    false,
                    false,
                    false,
                    {"Error: trying to decode User"}},
        RebuildCase{
            "UserAlone", {kUserBytes, std::nullopt, std::nullopt}, true, false, false, {}},
        RebuildCase{
            "WithIdentity", {kUserBytes, kIdentityBytes, std::nullopt}, true, true, false, {}},
        RebuildCase{"WithIdentityArray",
                    {kUserBytes, bytes(Json::array({kIdentity})), std::nullopt},
                    true,
                    true,
                    false,
                    {}},
        RebuildCase{"IdentityWinsOverKeychain",
                    {kUserBytes, kIdentityBytes, kKeychainBytes},
                    true,
                    true,
                    false,
                    {}},
        RebuildCase{"IdentityThatDoesNotDecodeHidesKeychain",
                    {kUserBytes, kBadBytes, kKeychainBytes},
                    true,
                    false,
                    false,
                    {"Error: trying to decode CofferixIdentity"}},
        RebuildCase{
            "WithKeychain", {kUserBytes, std::nullopt, kKeychainBytes}, true, false, true, {}},
        RebuildCase{"WithEmptyKeychainArray",
                    {kUserBytes, std::nullopt, bytes(std::string("[]"))},
                    true,
                    false,
                    false,
                    {"Error: trying to decode Keychain"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserRecord, HasKeys) {
    auto user = api::decodeJson<User>(requiredUser());
    EXPECT_FALSE(user.hasKeys());

    // An identity alone is not enough: this one has an id but no key list, and hasKeys() must stay
    // false.
    user.identity = cofferix::CofferixIdentity{"42", std::nullopt};
    EXPECT_FALSE(user.hasKeys()) << "identity without keys and no keychain";

    user.identity = api::decodeJson<cofferix::CofferixIdentity>(kIdentity);
    EXPECT_TRUE(user.hasKeys());

    // Cleared first, so that the true result below can come from the keychain alone.
    user.identity.reset();
    user.keychain = api::decodeJson<User::Keychain>(keychainJson());
    EXPECT_TRUE(user.hasKeys()) << "legacy keychain only";
}

TEST(UserRecord, RoundTripLeavesOutTheAttachedKeys) {
    auto user = api::decodeJson<User>(completeUser());
    // Attached by hand, because decoding a user leaves both members empty.
    user.identity = api::decodeJson<cofferix::CofferixIdentity>(kIdentity);
    user.keychain = api::decodeJson<User::Keychain>(keychainJson());

    apitest::LogCapture log;
    const auto written = cofferix::encode(user, log.logger());
    ASSERT_TRUE(written);
    const auto json = Json::parse(written->toStdString());
    // Parsed before comparing, so the order of keys in the written text does not matter. Equality
    // with the input also shows that the attached records added nothing.
    EXPECT_EQ(json, completeUser());
    EXPECT_FALSE(json.contains("identity") || json.contains("keychain"));

    // The expected user drops both attachments, since the written bytes do not carry them and
    // decoding cannot restore them.
    auto expected = user;
    expected.identity.reset();
    expected.keychain.reset();
    EXPECT_EQ(cofferix::decode<User>(*written, true, log.logger()), expected);

    // Six keys go in and the same six must come out: optional members without a value are omitted.
    const auto required = cofferix::encode(api::decodeJson<User>(requiredUser()), log.logger());
    ASSERT_TRUE(required);
    EXPECT_EQ(Json::parse(required->toStdString()), requiredUser()) << "no nulls written";
    // The shortened text matches decode and encode errors alike, covering the calls above that
    // share this log.
    EXPECT_EQ(log.count("Error: trying to"), 0u);
}

TEST(UserRecord, KeychainRoundTripInTheAccountDateForm) {
    auto json = keychainJson();
    // 12:20:30 at two hours ahead of UTC is 10:20:30 UTC, or 1709288430 seconds since the epoch.
    // Writing uses the UTC form with "+0000", so the moment survives but the original offset does
    // not.
    json["updated_at"] = "2024-03-01T12:20:30+02:00";
    json["version"] = "1.2.0-beta.1+build.5";
    const auto keychain = api::decodeJson<User::Keychain>(json);
    EXPECT_EQ(keychain.updatedAt.time_since_epoch().count(), 1709288430);

    const auto written = keychain.toJson();
    EXPECT_EQ(written["updated_at"], "2024-03-01T10:20:30+0000");
    EXPECT_EQ(written["version"], "1.2.0-beta.1+build.5");
    EXPECT_EQ(written["dek_info"], "XChaCha20-Poly1305-IETF");
    const auto back = api::decodeJson<User::Keychain>(written);
    EXPECT_EQ(back, keychain);
    // Compared as text too, which shows directly that the pre-release and build parts survive the
    // round trip.
    EXPECT_EQ(back.version.text(), keychain.version.text());

    // An empty algorithm is left out of the JSON rather than written as null; reading accepts
    // that, as the "MissingAlgorithm" case shows.
    auto withoutAlgorithm = keychain;
    withoutAlgorithm.dekInfo.reset();
    EXPECT_FALSE(withoutAlgorithm.toJson().contains("dek_info"));
}

// Checks both directions: the written JSON equals the input, and reading it again gives an equal
// record. Item kinds are held as text, so "other" has to come back as it was sent.
TEST(UserRecord, OrganizationKeyRoundTripWithEveryKey) {
    const auto json =
        organizationKey(Json::array({organizationItem("vaults"), organizationItem("other")}));
    const auto key = api::decodeJson<cofferix::UserOrganizationKey>(json);
    apitest::LogCapture log;
    const auto written = cofferix::encode(key, log.logger());
    ASSERT_TRUE(written);
    EXPECT_EQ(Json::parse(written->toStdString()), json);
    EXPECT_EQ(api::decodeJson<cofferix::UserOrganizationKey>(Json::parse(written->toStdString())),
              key);
}

TEST(UserRecord, TextThatIsNotUtf8IsNotEncoded) {
    auto user = api::decodeJson<User>(requiredUser());
    // The bytes 0xFF and 0xFE do not occur in valid UTF-8, and JSON text has to be UTF-8. Encoding
    // must then give an empty result and one log line instead of letting an exception reach the
    // caller.
    user.email = "\xff\xfe";
    apitest::LogCapture log;
    EXPECT_FALSE(cofferix::encode(user, log.logger()));
    EXPECT_EQ(log.count("Error: trying to encode User"), 1u);
}

}  // namespace
