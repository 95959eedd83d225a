/*
 * Tests the steps of the legacy repair one by one, without the retriever that normally chains
 * them. One step finds the active keychain, the next unlocks it with the password and opens the
 * "cloud_keys" entry, and the last seals the keys to the identity and stores them as
 * "cloud_keys_v3". The error case and the log line of each step are checked, because they show
 * where a failure happened and that the steps after it did not run.
 */
#include <gtest/gtest.h>

#include "CloudKeysFixture.h"
#include "identity/cloudkeys/CloudKeysForms.h"

namespace cloudkeystest {
namespace {

using cofferix::CloudKeys;
using cofferix::CommonError;
using cofferix::User;

class LegacyCloudKeys : public CloudKeysFixture {
protected:
    // The legacy "cloud_keys" entry sealed to the keychain, seeded.
    void seedLegacyValue(const unlocktest::LegacyKeychain& keychain,
                         CXBase64Variant variant = CXBase64Variant::urlSafe) {
        // Sealed to the public key of this keychain, so only the private key that its password
        // unlocks can open the entry.
        seedValue("cloud_keys", sealedForm(sampleKeys(), keychain.pair.publicKey, variant));
    }
    // Decodes the seeded JSON into the client's own type. Each call gives a separate record, which
    // a test may damage without changing the stored one.
    User::Keychain recordOf(const unlocktest::LegacyKeychain& keychain) const {
        return api::decodeJson<User::Keychain>(keychain.record);
    }
    // Hands the record over directly, skipping the search for an active keychain, so that failures
    // come from the decryption step alone.
    componenttest::Outcome<CloudKeys> decryptLegacy(const User::Keychain& keychain,
                                                    const std::string& password = kPassword) {
        return componenttest::await(m_legacyCloudKeys->getDecryptedLegacyCloudKeys(
            keychain, CXSecretBytes::fromText(password)));
    }
};

TEST_F(LegacyCloudKeys, TheFirstActiveKeychainIsUsed) {
    seedKeychain("k-1", false);
    const auto second = seedKeychain("k-2", true);
    // A second active keychain after k-2: with only one, the test could not tell the first active
    // record from the last.
    seedKeychain("k-3", true);
    const auto found = componenttest::await(m_legacyKeychain->retrieveLegacyKeyChain());
    ASSERT_EQ(found.values.size(), 1u);
    // Compared with the seeded record and not with "k-2", because the fixture makes the id the
    // account's own.
    EXPECT_EQ(found.values[0].guid, second.record["guid"]);
    EXPECT_EQ(found.values[0].publicKey, second.record["public_key"]);
    EXPECT_EQ(m_log.count("Clould keys: legacy keychain fetch success"), 1u);

    // A service that lists inactive records too: the client still takes the first active one.
    auto inactive = second.record;
    inactive["guid"] = "k-0-" + std::to_string(me.account.userId);
    inactive["active"] = false;
    addFault({{"path", "/v1/users/keychains"},
              {"status", 200},
              {"body", nlohmann::json::array({inactive, second.record}).dump()}});
    const auto listed = componenttest::await(m_legacyKeychain->retrieveLegacyKeyChain());
    ASSERT_EQ(listed.values.size(), 1u);
    EXPECT_EQ(listed.values[0].guid, second.record["guid"]);
}

TEST_F(LegacyCloudKeys, NoActiveKeychainIsKeychainNotFound) {
    // The pass without keychains has to come first, since the ones seeded in the second pass stay.
    // Each pass logs one line, which gives the 2 below.
    for (const bool seeded : {false, true}) {
        SCOPED_TRACE(seeded ? "all inactive" : "none");
        if (seeded) {
            seedKeychain("k-1", false);
            seedKeychain("k-2", false);
        }
        const auto found = componenttest::await(m_legacyKeychain->retrieveLegacyKeyChain());
        EXPECT_TRUE(found.failedWith(CommonError::Case::keychainNotFound));
    }
    EXPECT_EQ(m_log.count("Clould keys: couldn't find active user keychain"), 2u);
}

TEST_F(LegacyCloudKeys, TheLegacyValueOpensInEitherAlphabetOnTheDerivationQueue) {
    const auto keychain = seedKeychain("k-1", true);
    for (const auto variant : {CXBase64Variant::urlSafe, CXBase64Variant::standard}) {
        // Each pass replaces the entry under the same key, so only the alphabet of the stored text
        // changes.
        seedLegacyValue(keychain, variant);
        const auto opened = decryptLegacy(recordOf(keychain));
        ASSERT_EQ(opened.values.size(), 1u);
        EXPECT_EQ(opened.values[0].privateKey.text(), sampleKeys().privateKey.text());
        EXPECT_EQ(opened.values[0].publicKey, sampleKeys().publicKey);
    }
    // The derived key is not kept between calls: two openings with the same password cost two
    // derivations.
    EXPECT_EQ(m_derivations->derivations(), 2);
    EXPECT_EQ(m_log.count("Clould keys: decrypt legacy keychain success"), 2u);
    EXPECT_EQ(m_log.count("Clould keys: cloud_keys legacy cloud keys found"), 2u);
    EXPECT_EQ(m_log.count("Clould keys: cloud_keys decrypt succes"), 2u);
}

TEST_F(LegacyCloudKeys, AListWithoutTheLegacyEntryIsCloudKeysNotFound) {
    const auto keychain = seedKeychain("k-1", true);
    seedValue("cloud_keys_v2",
              keyedForm(sampleKeys(), me.keys.publicKey, CXBase64Variant::standard));
    // Both seeded names begin with "cloud_keys", so a lookup by prefix would wrongly find one. The
    // key has to match as a whole.
    seedValue("cloud_keys_old", "x");
    EXPECT_TRUE(decryptLegacy(recordOf(keychain)).failedWith(CommonError::Case::cloudKeysNotFound));
    EXPECT_EQ(m_log.count("Clould keys: cloud_keys legacy cloud keys not found"), 1u);
}

TEST_F(LegacyCloudKeys, AWrongPasswordFailsBeforeTheListIsAskedFor) {
    const auto keychain = seedKeychain("k-1", true);
    seedLegacyValue(keychain);
    const auto failed = decryptLegacy(recordOf(keychain), "wrong horse");
    EXPECT_TRUE(failed.failedWith(CommonError::Case::decryptKeyFailed));
    // The entry exists and would be found. No list request shows that the password is tried on the
    // keychain before storage is read.
    EXPECT_EQ(sentCount("GET", "/v1/storage/kv"), 0u);
    EXPECT_EQ(m_log.count("Clould keys: decrypt legacy keychain error "), 1u);
}

// A hostile or damaged service: every one fails with its error and nothing is written.
TEST_F(LegacyCloudKeys, DamagedLegacyMaterialFailsWithItsError) {
    const auto keychain = seedKeychain("k-1", true);
    // A keychain with the same password but a key pair of its own, never seeded, so a value sealed
    // to it is intact yet cannot be opened with the account's keychain.
    const auto other =
        unlocktest::LegacyKeychain::make(kPassword, "r", std::vector<std::uint8_t>(16, 7));
    struct Row {
        const char* name;
        std::string value;
        std::optional<std::string> recordPublicKey;
        CommonError::Case failure;
    };
    const std::string json = cofferix::cloudKeysJson(sampleKeys());
    // The rows fail at different depths. Text that is not Base64 stops at decoding; "AAAA" decodes
    // to three bytes and stops at opening. In the last row the value is good, but the record's
    // public key is cut from 32 to 31 bytes, so the keychain step fails.
    const std::vector<Row> rows{
        {"not Base64", "%%% not base64", std::nullopt, CommonError::Case::convertToBinFailed},
        {"too short", "AAAA", std::nullopt, CommonError::Case::decryptBlobFailed},
        {"sealed to another keychain",
         sealedForm(sampleKeys(), other.pair.publicKey, CXBase64Variant::urlSafe), std::nullopt,
         CommonError::Case::decryptBlobFailed},
        {"a 31-byte keychain key",
         sealedForm(sampleKeys(), keychain.pair.publicKey, CXBase64Variant::urlSafe),
         CXIdentityCrypto::base64Encode(
             std::vector<std::uint8_t>(keychain.pair.publicKey.begin(),
                                       keychain.pair.publicKey.begin() + 31),
             CXBase64Variant::urlSafe),
         CommonError::Case::decryptKeyFailed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        seedValue("cloud_keys", row.value);
        auto record = recordOf(keychain);
        if (row.recordPublicKey) {
            record.publicKey = *row.recordPublicKey;
        }
        EXPECT_TRUE(decryptLegacy(record).failedWith(row.failure));
    }
    // Not CloudKeys JSON once opened.
    const std::string notKeys = R"({"private_key": "x"})";
    const auto sealed = CXIdentityCrypto::sealBox(
        keychain.pair.publicKey,
        std::span(reinterpret_cast<const std::uint8_t*>(notKeys.data()), notKeys.size()));
    seedValue("cloud_keys",
              CXIdentityCrypto::base64Encode(sealed.value(), CXBase64Variant::urlSafe));
    const auto decoded = decryptLegacy(recordOf(keychain));
    EXPECT_TRUE(decoded.error);
    EXPECT_TRUE(decoded.values.empty());
    // Five calls fail but four such lines are logged: the row with the short keychain key ends in
    // the keychain step, before the entry is opened.
    EXPECT_EQ(m_log.count("Clould keys: cloud_keys decrypt error "), 4u);
    EXPECT_EQ(sentCount("POST", "/v1/storage/kv"), 0u);
}

TEST_F(LegacyCloudKeys, TheStoreStepSealsToTheIdentityUnderItsOwnKey) {
    // Any text will do here, since the store step does not read this entry. It only has to be
    // unchanged at the end.
    seedValue("cloud_keys", "legacy");
    const auto stored = componenttest::await(m_encryptKeys->encryptAndStore(sampleKeys()));
    ASSERT_EQ(stored.values.size(), 1u);
    EXPECT_EQ(stored.values[0].key, "cloud_keys_v3");
    EXPECT_EQ((postedKeys()), (std::vector<std::string>{"cloud_keys_v3"}));
    const auto v3 = storedValue("cloud_keys_v3");
    ASSERT_TRUE(v3);
    const auto opened = m_decryptor->opened(identityPublicKey(), me.keys.secretKey, *v3);
    EXPECT_EQ(opened.privateKey.text(), sampleKeys().privateKey.text());
    // Not readable with the public key alone, as the older form was.
    EXPECT_THROW(m_decryptor->decrypted(identityPublicKey(), *v3), CommonError);
    EXPECT_EQ(storedValue("cloud_keys"), "legacy");
    EXPECT_FALSE(storedValue("cloud_keys_v2"));
    EXPECT_EQ(m_log.count("Cloud keys: reencrypt of cloud keys success"), 1u);

    forgetUser();
    EXPECT_TRUE(componenttest::await(m_encryptKeys->encryptAndStore(sampleKeys()))
                    .failedWith(CommonError::Case::identityPublicKeyNotFound));
    EXPECT_EQ(m_log.count("Cloud keys: identity public key not found when trying to reencrypt"),
              1u);
    // Still the one POST of the first call: without an identity public key the step ends before
    // sending anything.
    EXPECT_EQ(sentCount("POST", "/v1/storage/kv"), 1u);
}

}  // namespace
}  // namespace cloudkeystest
