/*
 * Tests the stored identity record and the code that creates and changes it. The decoding tests
 * fix which JSON is refused and which is tolerated, and what is logged. The service handler tests
 * create an identity, change its password or recovery key, and open the result with
 * CXIdentityCrypto or a separate toolbox, so the written fields must be usable without the
 * handler. The last test does the same for an item key shared through an identity. Apart from one
 * run at the real cost, password derivation uses kCheapCost.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "CountingCrypto.h"
#include "api/ResponseDecoding.h"
#include "api/testing/RecordingDoubles.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/records/CofferixIdentity.h"
#include "identity/records/IdentityItemKeyFactory.h"
#include "identity/records/IdentityServiceHandler.h"
#include "identity/records/RecoveryKeyMaker.h"

namespace {

using cofferix::CofferixIdentity;
using cofferix::CryptoToolbox;
using Bytes = std::vector<std::uint8_t>;

// The record's JSON text, as the identity store keeps it.
std::optional<std::string> encoded(const CofferixIdentity& identity) {
    // An encoding that fails becomes nullopt, so a test has to check the result before using it as
    // text.
    const auto bytes = cofferix::encode(identity);
    if (!bytes) {
        return std::nullopt;
    }
    return bytes->toStdString();
}

const std::string kSaltStandard = "+/+/+/+/+/+/+/+/+/+//g==";
const std::string kSaltUrlSafe = "-_-_-_-_-_-_-_-_-_-__g==";

// Separate toolboxes built here share the library and the cost, so a key derived with one opens
// what another encrypted.
CryptoToolbox cheapToolbox() {
    return CryptoToolbox(cofferix::IdentityCryptoCore::library(), identitytest::kCheapCost);
}

// The salt, encrypted private key and signature are optional fields that are dereferenced
// unchecked, so keys must hold all three. The cost must be the one used for encryption: another
// cost derives another key and the opening fails.
CXCryptoResult<CXKeyPair> openWithCore(const cofferix::CofferixIdentityKeys& keys,
                                       std::string_view password, CXArgon2Cost cost) {
    return CXIdentityCrypto::openIdentityKeyPair(CXSecretBytes::fromText(password), *keys.salt,
                                                 keys.publicKey, *keys.encryptedPrivateKey,
                                                 *keys.privateSignature, cost);
}

// The inside of a key object without its braces or an outer comma, so a case can put a further
// field in front. It has no salt and no encrypted or signature fields.
const std::string kKeys =
    R"("identity_key_id":"8e0c2f6a-1111-4222-8333-944445555666","public_key":"cHVi",)"
    R"("dek_info":"XChaCha20-Poly1305-IETF","version":"1.2.0")";

// hasKeys matters only when decodes is true; the test doesn't look at it for refused text.
struct DecodeCase {
    const char* name;
    std::string json;
    bool decodes;
    bool hasKeys;
};

class IdentityDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(IdentityDecoding, FollowsTheStrictAndLenientFields) {
    apitest::LogCapture log;
    const auto identity = CofferixIdentity::decodeStored(GetParam().json, log.logger());
    ASSERT_EQ(identity.has_value(), GetParam().decodes);
    if (identity) {
        EXPECT_EQ(identity->id, "42");
        EXPECT_EQ(identity->keys.has_value(), GetParam().hasKeys);
        EXPECT_EQ(log.count("Error: trying to decode"), 0u);
    } else {
        // Both counts are one: the failure is logged a single time and under the outer record's
        // name, even when the fault lies in a nested key.
        EXPECT_EQ(log.count("Error: trying to decode"), 1u);
        EXPECT_EQ(log.count("Error: trying to decode CofferixIdentity"), 1u);
    }
}

// An empty keys list means an identity without keys, but a missing list or a null element refuses
// the record. A number as encrypted_private_key is tolerated, while a foreign dek_info is not. A
// record wrapped in a one-element array is accepted; an empty array holds no record.
INSTANTIATE_TEST_SUITE_P(
    Table, IdentityDecoding,
    testing::Values(
        DecodeCase{"Object", R"({"identity_id":"42","keys":[{)" + kKeys + "}]}", true, true},
        DecodeCase{"OneElementArray", R"([{"identity_id":"42","keys":[{)" + kKeys + "}]}]", true,
                   true},
        DecodeCase{"EmptyKeys", R"({"identity_id":"42","keys":[]})", true, false},
        DecodeCase{"MissingKeys", R"({"identity_id":"42"})", false, false},
        DecodeCase{"NullKeyElement", R"({"identity_id":"42","keys":[null]})", false, false},
        DecodeCase{"NumberAsEncryptedKey",
                   R"({"identity_id":"42","keys":[{"encrypted_private_key":5,)" + kKeys + "}]}",
                   true, true},
        DecodeCase{"ForeignDekInfo",
                   R"({"identity_id":"42","keys":[{"identity_key_id":"x","public_key":"p",)"
                   R"("dek_info":"AES-GCM","version":"1.2.0"}]})",
                   false, false},
        DecodeCase{"EmptyArray", "[]", false, false}, DecodeCase{"NotJson", "{", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// No stored bytes is an ordinary state, unlike text that can't be read, so nothing is logged.
TEST(IdentityRecords, NoStoredBytesGiveNoIdentityAndNoLine) {
    apitest::LogCapture log;
    EXPECT_FALSE(CofferixIdentity::decodeStored(std::nullopt, log.logger()));
    EXPECT_TRUE(log.lines().empty());
}

TEST(IdentityRecords, EncodingWritesNullsWhereTheFormWantsThem) {
    const CofferixIdentity withoutKeys{"42", std::nullopt};
    const auto text = encoded(withoutKeys);
    ASSERT_TRUE(text);
    // Without keys the form is a list with one null, not an empty list. The decoder refuses
    // exactly that, so such a record does not survive a round trip.
    EXPECT_EQ(nlohmann::json::parse(*text)["keys"], nlohmann::json::parse("[null]"));
    EXPECT_FALSE(CofferixIdentity::decodeStored(*text));

    const auto keys =
        CofferixIdentity::decodeStored(R"({"identity_id":"42","keys":[{)" + kKeys + "}]}");
    ASSERT_TRUE(keys && keys->keys);
    // Two absent fields are written differently: salt stays as an explicit null, while
    // encrypted_private_key is left out. Decoding this text must still give an equal record.
    const auto json = nlohmann::json::parse(*encoded(*keys))["keys"][0];
    EXPECT_TRUE(json["salt"].is_null());
    EXPECT_FALSE(json.contains("encrypted_private_key"));
    EXPECT_EQ(CofferixIdentity::decodeStored(*encoded(*keys)), keys);
}

TEST(IdentityRecords, TextThatIsNotUtf8IsNotEncoded) {
    apitest::LogCapture log;
    // The byte 0xff occurs in no valid UTF-8 text, so the id can't be written as JSON. The caller
    // gets no value and one log line.
    EXPECT_FALSE(cofferix::encode(CofferixIdentity{"\xff", std::nullopt}, log.logger()));
    EXPECT_EQ(log.count("Error: trying to encode CofferixIdentity"), 1u);
}

TEST(IdentityRecords, CreatedIdentityOpensWithTheCoreAndTheRecoveryKey) {
    const cofferix::IdentityServiceHandler handler(cheapToolbox());
    auto wrapper =
        handler.createIdentity(CXSecretBytes::fromText("master password"), "42", kSaltUrlSafe);
    const auto& keys = *wrapper.identity.keys;
    // The salt went in as URL-safe text and is stored in the standard alphabet, the same 16 bytes
    // either way.
    EXPECT_EQ(keys.salt, kSaltStandard);
    EXPECT_EQ(keys.versionString, "1.2.0");
    // A UUID in text form: 32 hex digits and 4 hyphens, in lower case.
    EXPECT_EQ(keys.identityKeyId.size(), 36u);
    EXPECT_EQ(keys.identityKeyId.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);

    auto opened = openWithCore(keys, "master password", identitytest::kCheapCost);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    EXPECT_EQ(CXIdentityCrypto::base64Encode(opened.value().publicKey, CXBase64Variant::standard),
              keys.publicKey);

    const auto toolbox = cheapToolbox();
    // The recovery key is used like a password: with the identity's own salt it derives the key
    // that decrypts encryptedRecoveryKey, and what comes out is the identity's private key.
    const auto recovery = toolbox.derivePasswordKey(
        wrapper.generatedKeys.recoveryKey.plainRecoveryKey, *keys.salt, CXBase64Variant::standard);
    const auto secret = toolbox.decryptXChaCha20Base64(*keys.encryptedRecoveryKey, recovery,
                                                       CXBase64Variant::standard);
    EXPECT_EQ(Bytes(secret.bytes().begin(), secret.bytes().end()),
              Bytes(wrapper.generatedKeys.privateKey.bytes().begin(),
                    wrapper.generatedKeys.privateKey.bytes().end()));
    // The signature covers the Base64 text of the encrypted recovery key, so the text is passed as
    // it stands and only the signature is decoded.
    EXPECT_TRUE(CXIdentityCrypto::verifyText(
        opened.value().publicKey, *keys.encryptedRecoveryKey,
        *toolbox.decodeBase64(*keys.recoverySignature, CXBase64Variant::standard)));

    // Clearing comes last because the comparison above still needs the private key that it
    // empties.
    wrapper.clear();
    EXPECT_TRUE(wrapper.generatedKeys.privateKey.empty());
    EXPECT_TRUE(wrapper.generatedKeys.recoveryKey.plainRecoveryKey.empty());
}

TEST(IdentityRecords, ReencryptionAndReplacementChangeOnlyTheirFields) {
    const cofferix::IdentityServiceHandler handler(cheapToolbox());
    const auto wrapper =
        handler.createIdentityWithKeyId(CXSecretBytes::fromText("old password"), "42",
                                        kSaltStandard, "ABCDEF00-1111-2222-3333-444455556666");
    const auto& keys = *wrapper.identity.keys;
    // A key id supplied in upper case is stored in lower case, like a generated one.
    EXPECT_EQ(keys.identityKeyId, "abcdef00-1111-2222-3333-444455556666");
    const auto& secret = wrapper.generatedKeys.privateKey;

    // A password change encrypts the same private key again, so the recovery fields are carried
    // over untouched and the existing recovery key goes on working. The old password must no
    // longer open the new record.
    const auto reencrypted = handler.reencryptIdentityPrivateKey(
        "42", keys, secret, *keys.salt, CXSecretBytes::fromText("new password"));
    const auto& changed = *reencrypted.keys;
    EXPECT_EQ(changed.encryptedRecoveryKey, keys.encryptedRecoveryKey);
    EXPECT_EQ(changed.recoverySignature, keys.recoverySignature);
    EXPECT_NE(changed.encryptedPrivateKey, keys.encryptedPrivateKey);
    EXPECT_TRUE(openWithCore(changed, "new password", identitytest::kCheapCost).ok());
    EXPECT_FALSE(openWithCore(changed, "old password", identitytest::kCheapCost).ok());

    const auto newRecovery = cofferix::makeRecoveryKey(cheapToolbox(), secret, *keys.salt);
    // Starts from the original keys, not the re-encrypted ones, so the private key fields can be
    // compared with the first record. The recovery signature has to change because it covers the
    // new encrypted text.
    const auto replaced = handler.replaceRecoveryKey("42", keys, secret, newRecovery.encryptedKey);
    const auto& replacedKeys = *replaced.keys;
    EXPECT_EQ(replacedKeys.encryptedPrivateKey, keys.encryptedPrivateKey);
    EXPECT_EQ(replacedKeys.privateSignature, keys.privateSignature);
    EXPECT_EQ(replacedKeys.encryptedRecoveryKey, newRecovery.encryptedKey);
    EXPECT_NE(replacedKeys.recoverySignature, keys.recoverySignature);
}

TEST(IdentityRecords, EndToEndAtTheRealCost) {
    const cofferix::IdentityServiceHandler handler;
    const auto wrapper =
        handler.createIdentity(CXSecretBytes::fromText("real cost"), "42", kSaltStandard);
    // A handler made without a toolbox must encrypt at the moderate cost, or opening with that
    // cost here would fail.
    EXPECT_TRUE(openWithCore(*wrapper.identity.keys, "real cost", CXArgon2Cost::moderate()).ok());
}

TEST(IdentityRecords, ItemKeyOpensWithTheIdentityPairAndItsSignaturesVerify) {
    const auto toolbox = cheapToolbox();
    const auto identity = toolbox.generateSigningKeyPair();
    const auto item = toolbox.generateSigningKeyPair();
    const cofferix::ItemSecretMaterial material{Bytes(112, 1), Bytes(64, 2), Bytes(64, 3)};
    // The item's private key is sealed to the identity's public key, so the identity's pair opens
    // it. The item's public key is not passed in; the test keeps it to check the item signature.
    const auto key = cofferix::IdentityItemKeyFactory(toolbox).makeItemKey(
        "key-id", identity.publicKey, identity.secretKey, "folder", "1.2.0", item.secretKey,
        material);
    const auto opened = toolbox.openSealedBoxWithSigningKeys(
        key.encryptedItemPrivateKey, identity.secretKey, identity.publicKey);
    EXPECT_EQ(Bytes(opened.bytes().begin(), opened.bytes().end()),
              Bytes(item.secretKey.bytes().begin(), item.secretKey.bytes().end()));
    // Both signatures are checked against the sealed key's Base64 text, not its decoded bytes.
    const auto verify = [&](const Bytes& publicKey, const std::string& signature) {
        return CXIdentityCrypto::verifyText(
            publicKey, key.encryptedItemPrivateKey,
            *toolbox.decodeBase64(signature, CXBase64Variant::standard));
    };
    EXPECT_TRUE(verify(item.publicKey, key.itemSignature));
    EXPECT_TRUE(verify(identity.publicKey, key.sharerSignature));
    // Shows that the two signatures are not swapped: the item signature comes from the item key,
    // the sharer signature from the identity.
    EXPECT_FALSE(verify(identity.publicKey, key.itemSignature));
    EXPECT_EQ(key.dekInfo, "XChaCha20-Poly1305-IETF");
    EXPECT_EQ(key.folderId, "folder");
    // The expected value is the material's second entry, 64 bytes of 2, encoded as it is and not
    // signed anew.
    EXPECT_EQ(key.secretSignature, toolbox.encodeBase64(Bytes(64, 2)));
    EXPECT_FALSE(key.status);
}

}  // namespace
