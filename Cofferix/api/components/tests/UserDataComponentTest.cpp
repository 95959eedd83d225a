/*
 * Covers the data kept for a user: keychains, the identity with its keys, and stored key-value
 * entries. Keychain lists and storage go through their components, while keychain patches and
 * identity calls are run as bare requests. The tests check three things together: the emitted
 * value or error, the path and query that were sent, and the log lines, whose exact wording is
 * part of what is pinned.
 */
#include <gtest/gtest.h>

#include <QUuid>

#include "ComponentHarness.h"
#include "api/components/KeychainApiComponent.h"
#include "api/components/StorageValuesApiComponent.h"
#include "api/components/UserRequests.h"
#include "identity/records/CofferixIdentity.h"

namespace componenttest {
namespace {

using namespace cofferix;
using json = nlohmann::json;

class UserDataComponentTest : public ComponentHarness {
public:
    // Puts a keychain straight into the emulator, past the component under test, and returns the
    // record so that a test can compare its guid with what comes back.
    json seedKeychain(bool active) {
        const json record{
            {"guid", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
            {"public_key", "cGs="},
            {"encrypted_private_key", "ZXBr"},
            {"encrypted_recovery_key", "ZXJr"},
            {"dek_info", "XChaCha20-Poly1305-IETF"},
            {"active", active},
            {"updated_at", "2024-05-01T12:00:00+0000"},
            {"version", "1.0.0"}};
        const auto answer =
            apitest::emulatorCall("POST", "/_emulator/identities/keychains",
                                  json{{"user_id", m_account.userId}, {"keychain", record}});
        // An EXPECT is used because the ASSERT macros return without a value and do not compile in
        // a function that returns one.
        EXPECT_EQ(answer.status, 201);
        return record;
    }

    std::shared_ptr<KeychainApiComponent> m_keychains =
        std::make_shared<KeychainApiComponent>(m_service, m_log.logger());
    std::shared_ptr<StorageValuesApiComponent> m_storage =
        std::make_shared<StorageValuesApiComponent>(m_service, m_log.logger());
};

TEST_F(UserDataComponentTest, OnlyActiveKeychainsAreAskedFor) {
    // An account without keychains still emits one value, an empty list, so "nothing there"
    // differs from a stream that emitted nothing.
    const auto none = await(m_keychains->getUserKeychains());
    ASSERT_EQ(none.values.size(), 1u);
    EXPECT_TRUE(none.values[0].empty());
    const json active = seedKeychain(true);
    // The inactive keychain is the counter-example: with two seeded, a list of one shows that the
    // filter took effect.
    seedKeychain(false);
    const auto outcome = await(m_keychains->getUserKeychains());
    ASSERT_EQ(outcome.values.size(), 1u);
    ASSERT_EQ(outcome.values[0].size(), 1u);
    EXPECT_EQ(outcome.values[0][0].guid, active["guid"]);
    // Both calls made above are checked. The square brackets of the filter name have to be
    // percent-encoded in the query.
    for (const auto& entry : sent("/v1/users/keychains")) {
        EXPECT_EQ(entry["query"], "filters%5Busers_keychains.active%5D=true");
    }
}

TEST_F(UserDataComponentTest, AKeychainListThatDoesNotReadFailsToDecode) {
    // The body is valid JSON, but its guid is a number where a text is expected, so the failure
    // comes from decoding the record and not from parsing.
    addFault({{"path", "/v1/users/keychains"}, {"status", 200}, {"body", R"([{"guid": 1}])"}});
    EXPECT_TRUE(
        await(m_keychains->getUserKeychains()).failedWith(CommonError::Case::failedToDecode));
    EXPECT_EQ(m_log.count("Failed to parse Identity items from JSON"), 1u);
}

TEST_F(UserDataComponentTest, AKeychainPatchEncodesItsGuidAndRefusesAPath) {
    const json record = seedKeychain(true);
    // The guid becomes part of the path and the new key text goes into the body. The answer is the
    // patched record.
    const auto patched = run(
        std::make_shared<ApiRequestPatchUserKeychain>(record["guid"].get<std::string>(), "bmV3"));
    ASSERT_TRUE(std::holds_alternative<QByteArray>(patched));
    EXPECT_EQ(json::parse(std::get<QByteArray>(patched).toStdString())["encrypted_private_key"],
              "bmV3");
    // A guid containing a path separator could point the request at another endpoint, so it is
    // refused with apiUrlMalformed instead of being encoded.
    const auto refused = run(std::make_shared<ApiRequestPatchUserKeychain>("../x", "bmV3"));
    ASSERT_TRUE(std::holds_alternative<CommonError>(refused));
    EXPECT_EQ(std::get<CommonError>(refused).kind(), CommonError::Case::apiUrlMalformed);
    // Other special characters are encoded and sent: "a b%" becomes "a%20b%25", with the percent
    // sign itself escaped. No keychain has that guid, hence the 404.
    const auto unknown = run(std::make_shared<ApiRequestPatchUserKeychain>("a b%", "bmV3"));
    EXPECT_EQ(std::get<CommonError>(unknown).responseStatus(), 404);
    const auto paths = sent("/v1/users/keychains/");
    ASSERT_EQ(paths.size(), 0u);  // exact paths only: each guid's own
    EXPECT_EQ(sent("/v1/users/keychains/a%20b%25").size(), 1u);
}

TEST_F(UserDataComponentTest, AnUpdateOfAnIdentityWithoutKeysSendsFiveNulls) {
    const auto request = ApiRequestUserIdentity::init(CofferixIdentity{"id", std::nullopt});
    EXPECT_EQ(request->method(), RequestMethod::put);
    // Without keys the request still sends one key element, with its five members present as null.
    // Leaving the members out, or sending an empty array, would be a different request.
    EXPECT_EQ(request->params(),
              (json{{"identity_id", "id"},
                    {"keys", json::array({{{"identity_key_id", nullptr},
                                           {"encrypted_private_key", nullptr},
                                           {"encrypted_recovery_key", nullptr},
                                           {"private_signature", nullptr},
                                           {"recovery_signature", nullptr}}})}}));
}

TEST_F(UserDataComponentTest, AnIdentityIsCreatedReadAndUpdated) {
    const Person person = newPerson(false);
    signIn(person);
    CofferixIdentityKeys keys;
    keys.identityKeyId = person.keyId;
    keys.publicKey = m_toolbox->encodeBase64(person.keys.publicKey);
    keys.encryptedPrivateKey = "cHJpdmF0ZQ==";
    keys.encryptedRecoveryKey = "cmVjb3Zlcnk=";
    // The signatures cover the encrypted keys in their encoded text form, exactly as sent, not the
    // bytes behind that text.
    keys.privateSignature = sign(person, *keys.encryptedPrivateKey);
    keys.recoverySignature = sign(person, *keys.encryptedRecoveryKey);
    keys.salt = m_toolbox->encodeBase64(std::vector<std::uint8_t>(16, 1));
    keys.versionString = identityKeysVersion();
    CofferixIdentity identity{person.uuid, keys};
    EXPECT_TRUE(std::holds_alternative<QByteArray>(run(ApiRequestUserIdentity::create(identity))));
    const auto read = run(ApiRequestUserIdentity::read());
    ASSERT_TRUE(std::holds_alternative<QByteArray>(read));
    // Reading answers with an array of identities, while the update below answers with a single
    // object.
    EXPECT_EQ(json::parse(std::get<QByteArray>(read).toStdString())[0]["identity_id"], person.uuid);

    // The private key and its signature are replaced together, since a signature covers one
    // particular key text and the old one would not fit the new key.
    identity.keys->encryptedPrivateKey = "bmV3";
    identity.keys->privateSignature = sign(person, "bmV3");
    // The recovery pair is left empty on purpose, to show that an update without it does not erase
    // what is stored.
    identity.keys->encryptedRecoveryKey.reset();
    identity.keys->recoverySignature.reset();
    const auto updated = run(ApiRequestUserIdentity::init(identity));
    ASSERT_TRUE(std::holds_alternative<QByteArray>(updated));
    const auto stored = json::parse(std::get<QByteArray>(updated).toStdString())["keys"][0];
    EXPECT_EQ(stored["encrypted_private_key"], "bmV3");
    // This is still the value from the creation, so an absent recovery key means "keep", not
    // "delete".
    EXPECT_EQ(stored["encrypted_recovery_key"], "cmVjb3Zlcnk=");
}

TEST_F(UserDataComponentTest, StorageValuesAreSavedAndLoadedByTheirKeysText) {
    // The enum key is turned into its wire text, here "launched_count", which the loaded entry
    // then carries.
    const auto saved = await(m_storage->saveStorageValue(api::StorageValueKey::launchedCount, "3"));
    ASSERT_EQ(saved.values.size(), 1u);
    const auto loaded = await(m_storage->loadStorageValue(api::StorageValueKey::launchedCount));
    ASSERT_EQ(loaded.values.size(), 1u);
    EXPECT_EQ(loaded.values[0].key, "launched_count");
    EXPECT_EQ(loaded.values[0].value, "3");
    // Saving goes to the collection path and names the key elsewhere than in the path, so only the
    // load counts here. The two log lines below differ in the same way.
    EXPECT_EQ(sent("/v1/storage/kv/launched_count").size(), 1u);
    EXPECT_EQ(m_log.count("Storage request: /v1/storage/kv/launched_count success"), 1u);
    EXPECT_EQ(m_log.count("Storage request: /v1/storage/kv success"), 1u);
}

TEST_F(UserDataComponentTest, TheStorageListHoldsEveryEntryAndRawKeysPassAsTheyAre) {
    // A plain string is accepted beside the enum and used unchanged as the key, with no mapping to
    // a known name.
    ASSERT_EQ(await(m_storage->saveStorageValue(std::string("some_opaque_key"), "a")).values.size(),
              1u);
    ASSERT_EQ(
        await(m_storage->saveStorageValue(api::StorageValueKey::isGrid, "true")).values.size(), 1u);
    const auto one = await(m_storage->loadStorageValue(std::string("some_opaque_key")));
    ASSERT_EQ(one.values.size(), 1u);
    EXPECT_EQ(one.values[0].value, "a");
    const auto all = await(m_storage->loadStorageValues());
    // The list arrives as one value holding all entries, in the order in which they were saved,
    // and not as one value for each entry.
    ASSERT_EQ(all.values.size(), 1u);
    ASSERT_EQ(all.values[0].size(), 2u);
    EXPECT_EQ(all.values[0][0].key, "some_opaque_key");
    EXPECT_EQ(all.values[0][1].key, "is_grid");

    // Saving uses this path too, so the rule names the method and affects the listing alone.
    addFault({{"path", "/v1/storage/kv"},
              {"method", "GET"},
              {"status", 200},
              {"body", R"([{"key": 1}])"}});
    EXPECT_TRUE(
        await(m_storage->loadStorageValues()).failedWith(CommonError::Case::jsonParsingFailed));
    EXPECT_EQ(m_log.count("Error: trying to decode Array<StorageValue>"), 1u);
}

TEST_F(UserDataComponentTest, AStorageAnswerThatIsNoValueFailsAndIsLogged) {
    // The key is a number where a text is expected. One such answer gives one error to the caller
    // and two log lines, one for the request and one for the type that did not decode.
    addFault({{"path", "/v1/storage/kv/is_grid"}, {"status", 200}, {"body", R"({"key": 1})"}});
    EXPECT_TRUE(await(m_storage->loadStorageValue(api::StorageValueKey::isGrid))
                    .failedWith(CommonError::Case::jsonParsingFailed));
    EXPECT_EQ(m_log.count("Storage request: /v1/storage/kv/is_grid json parsing sfailure"), 1u);
    EXPECT_EQ(m_log.count("Error: trying to decode StorageValue"), 1u);
    // This key was never saved. With loadStorageValue that is an error, and the log line carries
    // its description between the path and the word "failure".
    const auto missing = await(m_storage->loadStorageValue(api::StorageValueKey::viewMode));
    ASSERT_TRUE(missing.commonError().has_value());
    EXPECT_EQ(m_log.count("Storage request: /v1/storage/kv/view_mode, " +
                          missing.commonError()->errorDescription().toStdString() + " failure"),
              1u);
}

TEST_F(UserDataComponentTest, AKeyThatIsNotStoredIsNoneAndOnlyAnotherFailureIsAnError) {
    // In contrast to loadStorageValue, a key that is not stored is a normal outcome here: one
    // empty optional, then completion, and no error entry in the log.
    const auto none = await(m_storage->loadStoredValue("cloud_keys_v3"));
    ASSERT_EQ(none.values.size(), 1u);
    EXPECT_TRUE(none.completed);
    EXPECT_FALSE(none.values[0].has_value());
    EXPECT_EQ(m_log.count("Storage request: /v1/storage/kv/cloud_keys_v3 not stored"), 1u);
    EXPECT_EQ(m_log.count("[Error]"), 0u);

    ASSERT_EQ(await(m_storage->saveStorageValue(std::string("cloud_keys_v3"), "v")).values.size(),
              1u);
    const auto stored = await(m_storage->loadStoredValue("cloud_keys_v3"));
    ASSERT_EQ(stored.values.size(), 1u);
    ASSERT_TRUE(stored.values[0].has_value());
    EXPECT_EQ(stored.values[0]->value, "v");

    // The key is stored by now, so the failure comes from the server. It must reach the caller as
    // an error, because an empty optional would claim that the key does not exist.
    addFault({{"path", "/v1/storage/kv/cloud_keys_v3"}, {"status", 500}, {"attempts", {1}}});
    const auto failed = await(m_storage->loadStoredValue("cloud_keys_v3"));
    EXPECT_TRUE(failed.values.empty());
    ASSERT_TRUE(failed.commonError().has_value());
    EXPECT_EQ(failed.commonError()->responseStatus(), 500);
    // The comma after the path occurs only in the failure form of the line. The earlier "not
    // stored" line has a space there and is not counted.
    EXPECT_EQ(m_log.count("Storage request: /v1/storage/kv/cloud_keys_v3, "), 1u);
}

}  // namespace
}  // namespace componenttest
