/*
 * Checks the conversions between the vaults JSON items, the internal locker properties and the
 * types of the API. Item documents from the test support code are parsed into a VaultsItem and
 * converted, and the fields of the result are compared with the JSON they came from, with Base64
 * texts decoded first. Locker properties go both ways: toApiLockerProperties and then
 * fromApiProperties must give back the same keys, while the version keeps just its major number.
 * The last tests pin the errors of fromApiProperties and the order in which it finds them.
 */
#include <gtest/gtest.h>

#include "cxcrypto/CryptoException.h"
#include "cxexception/CxCoreException.h"
#include "support/ExpectThrow.h"
#include "support/ItemDocuments.h"
#include "support/Sodium.h"
#include "vaults/ApiConversions.h"

namespace {

using cxcore::vaults_v2::VaultsItem;
using cxcore::vaults_v2::VaultsLockerProperties;
using nlohmann::json;

// Returns std::uint8_t elements so that the result compares directly with the byte fields of the
// API types. A JSON value that is not a string throws from get, which fails the test at the wrong
// document member.
std::vector<std::uint8_t> decoded(const json& text) {
    const auto bytes = vaultstest::fromB64(text.get<std::string>());
    return {bytes->begin(), bytes->end()};
}

// Runs the same from_json overload that the JSON library would pick, so a parsing error surfaces
// here and not in the conversion under test.
VaultsItem read(const json& doc) {
    VaultsItem item;
    from_json(doc, item);
    return item;
}

TEST(ApiConversions, LockerItemCarriesEveryFieldInOrder) {
    const auto doc = vaultstest::fullItem();
    const auto api = cxcore::vaults_v2::toApiLockerItem(read(doc));
    EXPECT_EQ(api.itemId, doc["item_id"]);
    EXPECT_EQ(api.encryptedValueKey, decoded(doc["encrypted_value_key"]));
    EXPECT_EQ(api.publicKey, decoded(doc["public_key"]));
    EXPECT_EQ(api.valueSignature, decoded(doc["value_signature"]));
    EXPECT_EQ(api.editorSignature, decoded(doc["editor_signature"]));
    EXPECT_EQ(api.version, "1.2.0");
    EXPECT_EQ(api.valueVersion, doc["value_version"]);
    EXPECT_EQ(api.updateAt, doc["updated_at"]);
    EXPECT_EQ(api.deletedAt, doc["deleted_at"].get<std::string>());
    EXPECT_EQ(api.lastUsedAt, doc["last_used_at"]);
    // Asserted, because the lines below dereference itemKey and the test has to stop here if it is
    // empty.
    ASSERT_TRUE(api.itemKey);
    // The order of the roles counts as well as their values, since vectors compare element by
    // element.
    EXPECT_EQ(api.itemKey->itemAcls, (std::vector<cxcore::ShareRole>{cxcore::ShareRole::user,
                                                                     cxcore::ShareRole::readonly}));
    EXPECT_EQ(api.itemKey->folderId, doc["item_key"]["folder_id"].get<std::string>());
    EXPECT_EQ(api.itemKey->sharerUserId, 42);
    EXPECT_EQ(api.itemKey->userId, 43);
    EXPECT_EQ(api.itemKey->secretSharerSignature,
              decoded(doc["item_key"]["secret_sharer_signature"]));
    // The size is asserted before keys[1] is read. Checking the second entry also shows that the
    // list is walked past its first element.
    ASSERT_EQ(api.keys.size(), 2u);
    EXPECT_EQ(api.keys[1].encryptedItemPrivateKey,
              decoded(doc["keys"][1]["encrypted_item_private_key"]));
    ASSERT_EQ(api.pendingShares.size(), 1u);
    EXPECT_EQ(api.pendingShares[0].email, "invited@example.com");
    EXPECT_EQ(api.pendingShares[0].acls,
              (std::vector<cxcore::ShareRole>{cxcore::ShareRole::readonly}));
    EXPECT_EQ(api.organizationKeyUuid, doc["organization_key_uuid"].get<std::string>());
    EXPECT_EQ(api.secret, decoded(doc["secret"]));
    EXPECT_EQ(api.valueSecretSignature, decoded(doc["value_secret_signature"]));
}

TEST(ApiConversions, EmptyMembersGiveEmptyFields) {
    auto doc = vaultstest::fullItem();
    // A null item_key and erased members are the two ways a value can be absent here, and both
    // must end as an empty optional rather than an empty string or an empty byte list.
    doc["item_key"] = nullptr;
    for (const char* key :
         {"deleted_at", "organization_key_uuid", "secret_public_key", "encrypted_secret_key",
          "secret", "secret_editor_signature", "secret_signature", "value_secret_signature"}) {
        doc.erase(key);
    }
    const auto api = cxcore::vaults_v2::toApiLockerItem(read(doc));
    EXPECT_FALSE(api.itemKey);
    EXPECT_FALSE(api.deletedAt);
    EXPECT_FALSE(api.organizationKeyUuid);
    EXPECT_FALSE(api.secretPublicKey);
    EXPECT_FALSE(api.secret);
    EXPECT_FALSE(api.valueSecretSignature);
}

const auto kLockerId = cxuuid::LockerID::fromString("3f2504e0-4f89-41d3-9a0c-0305e82c3301");

TEST(ApiConversions, PropertiesCarryTheMajorVersionAndComeBackAsIt) {
    // Minor and patch numbers other than zero are needed to show the loss: {3, 1, 2} becomes 3 in
    // the API type and returns as {3, 0, 0}.
    const auto properties = VaultsLockerProperties::create("Box", kLockerId, {3, 1, 2}, true, 1);
    const auto api = cxcore::vaults_v2::toApiLockerProperties(properties);
    EXPECT_EQ(api.version, 3);
    EXPECT_EQ(api.itemId, kLockerId.toString());
    EXPECT_EQ(api.volumeKey.size(), 32u);
    // An Ed25519 secret key in libsodium's form is 64 bytes, the seed followed by the public key,
    // while the volume key is 32.
    EXPECT_EQ(api.containerSingingSecretKey.size(), 64u);
    const auto back = VaultsLockerProperties::fromApiProperties(api);
    EXPECT_EQ(back.configVersion, (cxutil::Version{3, 0, 0}));
    // EXPECT_TRUE around == reports just true or false on failure, so no key bytes reach the test
    // log.
    EXPECT_TRUE(back.volumeKey.get() == properties.volumeKey.get());
    EXPECT_TRUE(back.containerSigningSecretKey == properties.containerSigningSecretKey);
    EXPECT_TRUE(back.containerEncryptionSecretKey == properties.containerEncryptionSecretKey);
}

// Builds API properties with chosen key lengths. The two lengths are passed in the opposite order
// to the constructor, which takes the signing key before the volume key. The fill bytes 1, 2 and 3
// differ, so a mixed-up key would be noticeable.
cxcore::LockerProperties apiProperties(std::optional<std::string> name, std::size_t volume,
                                       std::size_t signing) {
    return cxcore::LockerProperties(std::move(name), kLockerId.toString(), 3, true, false,
                                    cxcore::SecretBytes(std::vector<std::uint8_t>(32, 1)),
                                    cxcore::SecretBytes(std::vector<std::uint8_t>(signing, 2)),
                                    cxcore::SecretBytes(std::vector<std::uint8_t>(volume, 3)), 1);
}

TEST(ApiConversions, FromApiPropertiesChecksInOrder) {
    // Two faults at once, an empty name and a 31-byte volume key. The volume key error wins, which
    // proves that its length is checked before the name.
    EXPECT_CX_THROW(VaultsLockerProperties::fromApiProperties(apiProperties("", 31, 64)),
                    cxcore::CxCoreException, 2044, "Invalid volume key format");
    // A missing name and an empty one are refused with the same code and text.
    EXPECT_CX_THROW(VaultsLockerProperties::fromApiProperties(apiProperties(std::nullopt, 32, 64)),
                    cxcore::CxCoreException, 2030, "Locker name can't be empty");
    EXPECT_CX_THROW(VaultsLockerProperties::fromApiProperties(apiProperties("", 32, 64)),
                    cxcore::CxCoreException, 2030, "Locker name can't be empty");
    // With the name and the volume key valid, the 32-byte signing key is reached and refused by
    // the crypto layer, hence the other exception type.
    EXPECT_CX_THROW(VaultsLockerProperties::fromApiProperties(apiProperties("A", 32, 32)),
                    cxcrypto::CryptoException, 1006,
                    "Invalid length of input. Required 64, provided 32");
    // All lengths are right here, so the text that is no UUID is what makes the call throw.
    auto badId = apiProperties("A", 32, 64);
    badId.itemId = "locker";
    EXPECT_THROW(VaultsLockerProperties::fromApiProperties(badId), cxuuid::UuidException);
}

TEST(ApiConversions, PropertiesWithoutNameAreRefusedOnTheWayBack) {
    auto properties = VaultsLockerProperties::create("X", kLockerId, {3, 0, 0}, false, 1);
    // The name is removed after create, so the forward conversion has to carry an absent name
    // through without an error. The refusal belongs to the way back alone.
    properties.name.reset();
    const auto api = cxcore::vaults_v2::toApiLockerProperties(properties);
    EXPECT_FALSE(api.name);
    EXPECT_CX_THROW(VaultsLockerProperties::fromApiProperties(api), cxcore::CxCoreException, 2030,
                    "Locker name can't be empty");
}

}  // namespace
