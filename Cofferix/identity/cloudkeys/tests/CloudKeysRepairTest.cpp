/*
 * Runs the whole cloud-keys retrieval against the emulated service and checks what it returns,
 * stores, sends and logs. Each retrieval test seeds the account, awaits one or more retrievals
 * through the shared helper and then reads the state back. The sealed "cloud_keys_v3" entry is
 * asked for first, then "cloud_keys_v2", and when neither is stored the legacy "cloud_keys" entry
 * is repaired with the master password. A retrieval that succeeds also leaves the plain record in
 * the option item. Request and log counts add up over a test, so a count that stays the same
 * proves that a later call did nothing. The last suite checks how the services are wired together.
 */
#include <gtest/gtest.h>

#include "CloudKeysFixture.h"
#include "api/components/CofferixAPIDependencyModule.h"
#include "api/components/IdentityItemsRequests.h"
#include "foundation/DependencySet.h"
#include "identity/cloudkeys/CloudKeysForms.h"
#include "identity/cloudkeys/CloudKeysrepairServiceDependencyModule.h"

namespace cloudkeystest {
namespace {

using cofferix::CloudKeys;
using cofferix::CommonError;

// Two settings and no "cloud_keys" entry: a list of three afterwards means the record was added, a
// list of two means the item was left alone.
const api::StorageValues kSettings{{"launched_count", "3"}, {"view_mode", "list"}};

class CloudKeysRepair : public CloudKeysFixture {
protected:
    // Runs one retrieval to its end. std::nullopt stands for a user whose password is not at hand,
    // while an empty string still becomes a secret and is passed on, so the two cases end in
    // different errors.
    componenttest::Outcome<api::StorageValue> retrieve(
        const std::optional<std::string>& password = std::string(kPassword)) {
        std::optional<CXSecretBytes> secret;
        if (password) {
            secret = CXSecretBytes::fromText(*password);
        }
        return componenttest::await(m_retriever->getDecryptedCloudKeys(secret));
    }
    // A user who has only the legacy form: an active keychain and "cloud_keys" sealed to it.
    void seedLegacyAccount() {
        // The keychain has to exist first, because the legacy value is sealed to its public key
        // and only the password that made the keychain leads to the private half.
        const auto keychain = seedKeychain("k-1", true);
        m_legacyValue = sealedForm(sampleKeys(), keychain.pair.publicKey, CXBase64Variant::urlSafe);
        seedValue("cloud_keys", m_legacyValue);
        // An unrelated entry, so that the legacy step has to pick its own key out of a longer
        // list.
        seedValue("is_grid", "true");
    }
    std::optional<std::string> optionItemCloudKeys() {
        for (const auto& value : optionItemValues()) {
            if (value.key == "cloud_keys") {
                return value.value;
            }
        }
        return std::nullopt;
    }
    // Counts the requests that belong to the repair: listing the keychains, listing the whole
    // storage and posting a new entry. The reads of single entries go to longer paths such as
    // /v1/storage/kv/cloud_keys_v3 and are not counted, so a retrieval served by a stored form
    // gives 0.
    std::size_t repairRequests() const {
        return sent("/v1/users/keychains").size() + sentCount("POST", "/v1/storage/kv") +
               sentCount("GET", "/v1/storage/kv");
    }

    // The exact string seeded as "cloud_keys", kept so that a test can show the repair left that
    // entry unchanged.
    std::string m_legacyValue;
};

TEST_F(CloudKeysRepair, TheLegacyFormIsRepairedIntoTheSealedFormAndTheOptionItem) {
    seedLegacyAccount();
    postOptionItem(kSettings);

    const auto first = retrieve();
    // The lambda runs only when the assertion fails, and then prints the complete log, which tells
    // at which step the retrieval stopped.
    ASSERT_EQ(first.values.size(), 1u) << [&] {
        std::string all;
        for (const auto& line : m_log.lines()) {
            all += line + "\n";
        }
        return all;
    }();
    EXPECT_TRUE(first.completed);
    EXPECT_EQ(first.values[0].key, "cloud_keys");
    // One pass of the repair costs one keychain list, one storage list, one POST of the new form,
    // one PUT of the option item and one key derivation. A higher number would mean that a step
    // was run twice.
    EXPECT_EQ(sent("/v1/users/keychains").size(), 1u);
    EXPECT_EQ(sentCount("GET", "/v1/storage/kv"), 1u);
    EXPECT_EQ((postedKeys()), (std::vector<std::string>{"cloud_keys_v3"}));
    EXPECT_EQ(sentPuts().size(), 1u);
    EXPECT_EQ(m_derivations->derivations(), 1);

    // The older entries stay for other clients; the new one opens only with the key pair.
    EXPECT_EQ(storedValue("cloud_keys"), m_legacyValue);
    EXPECT_FALSE(storedValue("cloud_keys_v2"));
    const auto v3 = storedValue("cloud_keys_v3");
    ASSERT_TRUE(v3);
    // Opening the sealed form takes the identity's public and secret key together, so this also
    // proves that the repair sealed to the right identity.
    const CloudKeys stored = m_decryptor->opened(identityPublicKey(), me.keys.secretKey, *v3);
    EXPECT_EQ(stored.privateKey.text(), sampleKeys().privateKey.text());
    EXPECT_EQ(stored.publicKey, sampleKeys().publicKey);

    // The option item keeps its settings and gains the plain record.
    const auto values = optionItemValues();
    // The two settings plus one new entry make three, with the settings in their old order and the
    // record at the end.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].key, "launched_count");
    EXPECT_EQ(values[1].key, "view_mode");
    EXPECT_EQ(values[2].key, "cloud_keys");
    // The option item's value is parsed directly, with no key involved, unlike the stored forms.
    const auto held = cofferix::cloudKeysFromPlaintext(CXSecretBytes::fromText(values[2].value));
    EXPECT_EQ(held.privateKey.text(), sampleKeys().privateKey.text());
    EXPECT_EQ(m_log.count("Clould keys: fetch cloud_keys_v2 failure "), 1u);
    EXPECT_EQ(m_log.count("Clould keys: update option item success"), 1u);

    // The next unlock reads the sealed form and writes nothing.
    const auto second = retrieve();
    // The counts checked below are the totals of both retrievals. They are still 1, so the second
    // one posted nothing, did not touch the keychains and did not rewrite an option item that
    // already held the same record.
    ASSERT_EQ(second.values.size(), 1u);
    EXPECT_EQ(second.values[0].value, first.values[0].value);
    EXPECT_EQ(postedKeys().size(), 1u);
    EXPECT_EQ(sentPuts().size(), 1u);
    EXPECT_EQ(sent("/v1/users/keychains").size(), 1u);
    EXPECT_EQ(m_log.count("Clould keys: fetch cloud_keys_v3 success"), 1u);
}

TEST_F(CloudKeysRepair, TheOlderFormIsReadAndTheOptionItemEntryReplaced) {
    // This form is keyed with the identity's public key, so it opens without a password. That is
    // why the retrieval below can pass none and still succeed.
    seedValue("cloud_keys_v2",
              keyedForm(sampleKeys(), me.keys.publicKey, CXBase64Variant::urlSafe));
    // Two "cloud_keys" entries surround a setting. The update puts the new value in the place of
    // the first and drops the second, so three entries become two: "cloud_keys", then
    // "launched_count".
    postOptionItem({{"cloud_keys", "stale"}, {"launched_count", "3"}, {"cloud_keys", "older"}});
    const auto got = retrieve(std::nullopt);
    ASSERT_EQ(got.values.size(), 1u);
    EXPECT_EQ(repairRequests(), 0u);
    const auto values = optionItemValues();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].key, "cloud_keys");
    EXPECT_EQ(values[0].value, got.values[0].value);
    EXPECT_EQ(values[1].key, "launched_count");
}

// A stored form that is there but does not open is not repaired over.
TEST_F(CloudKeysRepair, AStoredFormThatDoesNotOpenFailsWithoutRepair) {
    // A key pair foreign to the account. Forms made for it are well formed but cannot be opened
    // with the account's own keys.
    const auto stranger = m_toolbox->generateSigningKeyPair();
    struct Row {
        const char* key;
        std::string value;
    };
    const std::vector<Row> rows{
        {"cloud_keys_v3",
         sealedForm(sampleKeys(),
                    m_toolbox->convertEd25519PublicKeyToCurve25519(stranger.publicKey),
                    CXBase64Variant::standard)},
        {"cloud_keys_v2", keyedForm(sampleKeys(), stranger.publicKey, CXBase64Variant::standard)},
    };
    // Everything a repair needs is present, so the absence of repair requests below is a decision
    // of the retriever and not a lack of material.
    seedLegacyAccount();
    postOptionItem(kSettings);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        seedValue(row.key, row.value);
        EXPECT_TRUE(retrieve().failedWith(CommonError::Case::failedToDecryptMessage));
    }
    EXPECT_EQ(repairRequests(), 0u);
    EXPECT_EQ(sentPuts().size(), 0u);
    EXPECT_EQ(optionItemValues().size(), 2u);
}

TEST_F(CloudKeysRepair, ARepairThatCannotRunWritesNothing) {
    postOptionItem(kSettings);
    // No password and nothing stored: not one repair request.
    EXPECT_TRUE(retrieve(std::nullopt).failedWith(CommonError::Case::emptyPassword));
    EXPECT_EQ(repairRequests(), 0u);
    EXPECT_EQ(m_log.count("Clould keys: password not set"), 1u);

    // Only inactive keychains, then a wrong master password.
    seedKeychain("k-0", false);
    // The password is given here, so the retrieval gets past the password check and stops at the
    // keychain lookup instead.
    EXPECT_TRUE(retrieve().failedWith(CommonError::Case::keychainNotFound));
    seedLegacyAccount();
    EXPECT_TRUE(retrieve("wrong horse").failedWith(CommonError::Case::decryptKeyFailed));
    // An empty password is a password: it is tried, and fails.
    EXPECT_TRUE(retrieve("").failedWith(CommonError::Case::decryptKeyFailed));
    // Decryption comes before storing, so none of the failures above may leave a new entry or a
    // changed option item behind.
    EXPECT_EQ(sentCount("POST", "/v1/storage/kv"), 0u);
    EXPECT_EQ(sentPuts().size(), 0u);
    EXPECT_FALSE(storedValue("cloud_keys_v3"));
    EXPECT_EQ(optionItemValues().size(), 2u);
}

// A user made with an identity never had a legacy keychain, so there are no cloud keys to
// find: the retrieval fails as its contract says, its missing sealed form is no error line of
// its own, and nothing is written.
TEST_F(CloudKeysRepair, ANewUserWithoutLegacyKeysFailsWithOnlyTheRetrievalsOwnErrorLines) {
    // A password is passed on purpose: without one the retrieval would end with emptyPassword and
    // never look for a keychain.
    EXPECT_TRUE(retrieve().failedWith(CommonError::Case::keychainNotFound));
    EXPECT_EQ(m_log.count("Storage request: /v1/storage/kv/cloud_keys_v3 not stored"), 1u);
    EXPECT_EQ(m_log.count("Clould keys: fetch cloud_keys_v3 failure "), 0u);
    EXPECT_EQ(m_log.count("Storage request: /v1/storage/kv/cloud_keys_v2, "), 1u);
    EXPECT_EQ(m_log.count("Clould keys: fetch cloud_keys_v2 failure "), 1u);
    EXPECT_EQ(m_log.count("Clould keys: couldn't find active user keychain"), 1u);
    // The three error lines are the v2 request, the v2 fetch failure and the missing active
    // keychain. The absent v3 entry is logged as "not stored" and must not add a fourth.
    EXPECT_EQ(m_log.count("[Error]"), 3u);
    EXPECT_TRUE(postedKeys().empty());
    EXPECT_TRUE(sentPuts().empty());

    // Any other failure of the sealed form's fetch is one, and the older form is still read.
    seedValue("cloud_keys_v2",
              keyedForm(sampleKeys(), me.keys.publicKey, CXBase64Variant::standard));
    postOptionItem(kSettings);
    // A status of 500 differs from an entry that is not there: the count of v3 failures rises from
    // 0 to 1, while the value still comes from the v2 entry.
    addFault({{"path", "/v1/storage/kv/cloud_keys_v3"}, {"status", 500}, {"attempts", {1}}});
    const auto got = retrieve();
    ASSERT_EQ(got.values.size(), 1u);
    EXPECT_EQ(m_log.count("Clould keys: fetch cloud_keys_v3 failure "), 1u);
    EXPECT_EQ(m_log.count("Clould keys: fetch cloud_keys_v2 success"), 1u);
}

TEST_F(CloudKeysRepair, WithoutIdentityKeysNothingIsDecryptedOrFetched) {
    // A readable entry is stored, so the failure can only come from the missing identity keys and
    // not from missing data.
    seedValue("cloud_keys_v2",
              keyedForm(sampleKeys(), me.keys.publicKey, CXBase64Variant::standard));
    forgetUser();
    EXPECT_TRUE(retrieve().failedWith(CommonError::Case::identityPublicKeyNotFound));
    EXPECT_EQ(sent(cofferix::kIdentityItemsPath).size(), 0u);
    EXPECT_EQ(m_log.count("Clould keys: identity public key not found"), 1u);
}

TEST_F(CloudKeysRepair, AMissingOptionItemFailsTheRetrieval) {
    seedValue("cloud_keys_v2",
              keyedForm(sampleKeys(), me.keys.publicKey, CXBase64Variant::standard));
    // The stored form could be opened, but no option item was posted. Updating that item is part
    // of the retrieval, so keys that cannot be put there are not returned as a success.
    EXPECT_TRUE(retrieve().failedWith(CommonError::Case::failedToDecodeOptionItem));
    EXPECT_EQ(m_log.count("Clould keys: get option item error "), 1u);
    EXPECT_EQ(sentPuts().size(), 0u);
}

class CloudKeysLogCheck : public CloudKeysRepair {};

TEST_F(CloudKeysLogCheck, NeitherThePasswordNorThePrivateKeyIsLogged) {
    seedLegacyAccount();
    postOptionItem(kSettings);
    ASSERT_EQ(retrieve().values.size(), 1u);
    // The retrieval before this one stored the sealed form, so even a wrong password yields the
    // value. The call is made to give that password a chance to appear in the log.
    EXPECT_TRUE(retrieve("wrong horse").values.size() == 1u);  // the sealed form needs none
    // The private key's text is Base64 of a PEM block. Both the encoded and the decoded form are
    // searched for, since a log line could carry either.
    const auto pem =
        m_toolbox->decodeBase64(sampleKeys().privateKey.text(), CXBase64Variant::standard);
    ASSERT_TRUE(pem);
    const std::string pemText(pem->begin(), pem->end());
    // Without a log of some length the loop below would pass without having checked anything.
    ASSERT_GT(m_log.lines().size(), 10u);
    for (const auto& line : m_log.lines()) {
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
        EXPECT_EQ(line.find("wrong horse"), std::string::npos) << line;
        EXPECT_EQ(line.find(sampleKeys().privateKey.text()), std::string::npos) << line;
        EXPECT_EQ(line.find("PRIVATE KEY"), std::string::npos) << line;
        // The first 40 characters are enough to catch a line that holds only the beginning of the
        // key.
        EXPECT_EQ(line.find(pemText.substr(0, 40)), std::string::npos) << line;
    }
}

class CloudKeysRegistration : public CloudKeysFixture {};

TEST_F(CloudKeysRegistration, TheRetrieverAndHealerHoldTheRegisteredServices) {
    cofferix::DependencySet set;
    set.store<cofferix::APIServiceProtocol>(m_service);
    set.store<cofferix::KeychainApiComponentProtocol>(m_keychainAPI);
    set.store<cofferix::StorageValuesApiComponentProtocol>(m_storageValues);
    set.store<cofferix::KeychainServiceProtocol>(m_keychainService);
    // Taken after the four prerequisites are stored, so the difference is what the module itself
    // adds: the retriever, the healer, the decryptor and the three repair steps.
    const std::size_t before = set.count();
    cofferix::CloudKeysrepairServiceDependencyModule::registerServices(set, m_settings);
    EXPECT_EQ(set.count(), before + 6);

    // The collaborators are visible only on the concrete classes. The cast gives null for another
    // implementation, which the assertions below turn into a failure.
    const auto retriever = std::dynamic_pointer_cast<cofferix::CloudKeysRetriever>(
        set.resolve<cofferix::CloudKeysRetrieverProtocol>());
    const auto healer = std::dynamic_pointer_cast<cofferix::CloudKeysHealer>(
        set.resolve<cofferix::CloudKeysHealerProtocol>());
    ASSERT_TRUE(retriever);
    ASSERT_TRUE(healer);
    // Pointers are compared, not contents: the retriever and the set must share one healer, as
    // they must share the other services checked below.
    EXPECT_EQ(retriever->collaborators().cloudKeysHealer, healer);
    EXPECT_EQ(retriever->collaborators().cloudKeysDecryptor,
              set.resolve<cofferix::DecryptCloudKeysProtocol>());
    EXPECT_EQ(retriever->collaborators().storageValueAPI, m_storageValues);
    EXPECT_EQ(retriever->collaborators().keychainService, m_keychainService);
    EXPECT_EQ(healer->encryptKeys(),
              set.resolve<cofferix::EncryptKeysWithIdentityKeyChainAndStoreProtocol>());
    EXPECT_EQ(healer->retrieveLegacyKeychain(),
              set.resolve<cofferix::RetrieveLegacyKeychainProtocol>());
    EXPECT_EQ(healer->encryptedLegacyCloudKeys(),
              set.resolve<cofferix::GetDecryptedLegacyCloudKeysProtocol>());
    // The legacy steps decrypt with a service of their own, which is not registered.
    const auto legacy = std::dynamic_pointer_cast<cofferix::GetDecryptedLegacyCloudKeys>(
        healer->encryptedLegacyCloudKeys());
    ASSERT_TRUE(legacy);
    EXPECT_TRUE(legacy->decryptionService());
    EXPECT_FALSE(set.resolve<cofferix::KeychainDecryptionServiceProtocol>());
    EXPECT_FALSE(set.resolve<cofferix::PrivateKeyDecryptionServiceProtocol>());

    // The option item service registered later is the one a retrieval uses.
    EXPECT_FALSE(retriever->collaborators().optionItemService());
    set.store<cofferix::OptionItemService>(m_options);
    EXPECT_EQ(retriever->collaborators().optionItemService(), m_options);
}

}  // namespace
}  // namespace cloudkeystest
