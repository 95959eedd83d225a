/*
 * Provides the people, items and log queries that the component tests are built from. seeded joins
 * an emulator account with a locally generated signing key pair and registers the public key as
 * that person's identity; the item helpers sign with those keys, and createItem and shareTo send
 * the result as the owner. SetUp marks a position in the emulator's log and seeded remembers each
 * user id, and sent uses both to pick out the requests that belong to the running test.
 */
#include "ComponentHarness.h"

#include <QUrlQuery>
#include <QUuid>

#include "api/components/IdentityItemsRequests.h"
#include "api/components/LockerItemKeyMaterial.h"
#include "storage/keychain/KeychainStringStore.h"

namespace componenttest {

using namespace cofferix;

void ComponentHarness::SetUp() {
    ApiHarness::SetUp();
    me = seeded(m_account, true);
    // Taken last, so that the requests made while seeding do not show up in sent.
    m_since = apitest::lastLoggedId();
}

Person ComponentHarness::newPerson(bool withIdentity) {
    return seeded(apitest::createAccount(), withIdentity);
}

Person ComponentHarness::newPersonAt(const std::string& email) {
    return seeded(apitest::createAccount(QString::fromStdString(email)), true);
}

// Only the user id is needed from the account; uuid and email are read back from the emulator. The
// account is moved into the person after that lookup, so later lines must use person.account.
Person ComponentHarness::seeded(apitest::Account account, bool withIdentity) {
    Person person;
    const auto record =
        apitest::emulatorCall("GET", "/_emulator/accounts/" + QString::number(account.userId));
    person.uuid = record.body["user"]["uuid"].get<std::string>();
    person.email = record.body["user"]["email"].get<std::string>();
    person.keyId = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    person.keys = m_toolbox->generateSigningKeyPair();
    person.account = std::move(account);
    // Kept as text because the log gives user ids as text, and sent looks them up in this set.
    m_userIds.insert(std::to_string(person.account.userId));
    // Without an identity the person still has a key id and key pair, but the emulator has not
    // been told of them.
    if (withIdentity) {
        const nlohmann::json keys{{"identity_key_id", person.keyId},
                                  {"public_key", m_toolbox->encodeBase64(person.keys.publicKey)},
                                  {"dek_info", "XChaCha20-Poly1305-IETF"},
                                  {"version", "1.2.0"}};
        const auto answer = apitest::emulatorCall(
            "POST", "/_emulator/identities",
            nlohmann::json{{"user_id", person.account.userId},
                           {"identity", {{"keys", nlohmann::json::array({keys})}}}});
        // A fatal ASSERT cannot be used here, because it returns without a value and this method
        // returns a Person.
        EXPECT_EQ(answer.status, 201) << answer.body.dump();
    }
    return person;
}

// Replaces the stored tokens and does not restore the earlier ones. After createItem or shareTo
// the owner is still signed in, so a test that goes on as someone else must call this again.
void ComponentHarness::signIn(const Person& person) {
    store().saveString(KeychainValueKey::token, person.account.token);
    store().saveString(KeychainValueKey::renewToken, person.account.renewToken);
}

std::string ComponentHarness::sign(const Person& person, const std::string& text) const {
    const auto signature = m_toolbox->core().signText(person.keys.secretKey, text);
    return m_toolbox->encodeBase64(signature.value());
}

std::string ComponentHarness::sign(const CXKeyPair& keys, const std::string& text) const {
    return m_toolbox->encodeBase64(m_toolbox->core().signText(keys.secretKey, text).value());
}

// Builds an item without sending it. Value and secret each get their own key pair. The payloads
// and payload keys are random bytes, so nothing in them can be decrypted; the signatures and the
// sealed private keys are real.
TestItem ComponentHarness::assembleItem(const Person& owner, const std::string& type) const {
    TestItem test{{}, m_toolbox->generateSigningKeyPair(), m_toolbox->generateSigningKeyPair()};
    const auto bytes = [&](std::size_t n) {
        const auto random = m_toolbox->core().randomBytes(n);
        return std::vector<std::uint8_t>(random.bytes().begin(), random.bytes().end());
    };
    const auto part = [&](const CXKeyPair& keys, const std::string& version) {
        EncryptedItemParts parts;
        parts.encryptedPayload = bytes(48);
        parts.sealedPayloadKey = bytes(80);
        // The same payload is signed twice, by the part's own key and by the owner as its editor.
        parts.payloadSignature =
            m_toolbox->signBase64OfMessage(parts.encryptedPayload, keys.secretKey);
        parts.editorPayloadSignature =
            m_toolbox->signBase64OfMessage(parts.encryptedPayload, owner.keys.secretKey);
        parts.partPublicKey = keys.publicKey;
        parts.partSecretKey = keys.secretKey;
        parts.partVersion = version;
        return parts;
    };
    const EncryptedItemParts value = part(test.valueKeys, "1");
    const EncryptedItemParts secret = part(test.secretKeys, "1");
    // The item's two private keys sealed to the owner, as a share opens them.
    const auto sealedTo = [&](const CXSecretBytes& key) {
        return m_toolbox->encodeBase64(
            m_toolbox->sealToSigningKey(owner.keys.publicKey, key.bytes()));
    };
    const std::string sealed = sealedTo(test.valueKeys.secretKey);
    const std::string sealedSecret = sealedTo(test.secretKeys.secretKey);
    api::LockerItemKey key;
    key.identityKeyId = owner.keyId;
    key.encryptedItemPrivateKey = sealed;
    // These signatures cover the Base64 text of the sealed key, not the raw sealed bytes, so the
    // text must be signed exactly as it is sent.
    key.itemSignature = sign(test.valueKeys, sealed);
    key.sharerSignature = sign(owner, sealed);
    key.encryptedSecretPrivateKey = sealedSecret;
    // The sealed secret key carries three signatures: from the value key, from the owner and from
    // the secret's own key.
    key.itemSecretSignature = sign(test.valueKeys, sealedSecret);
    key.secretSharerSignature = sign(owner, sealedSecret);
    key.secretSignature = sign(test.secretKeys, sealedSecret);
    key.dekInfo = "XChaCha20-Poly1305-IETF";
    key.version = "1.2.0";
    test.item = initFromKeyMaterial(
        *m_toolbox, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(), value, type,
        "XChaCha20-Poly1305-IETF", "1.2.0", secret,
        m_toolbox->signBase64OfMessage(secret.encryptedPayload, test.valueKeys.secretKey), key,
        std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    return test;
}

TestItem ComponentHarness::createItem(const Person& owner, const std::string& type) {
    TestItem test = assembleItem(owner, type);
    signIn(owner);
    const auto result = run(APIRequestIdentityItems::initCreating({test.item}));
    EXPECT_TRUE(std::holds_alternative<QByteArray>(result));
    return test;
}

RequestResult ComponentHarness::shareTo(const TestItem& test, const Person& owner,
                                        const Person& recipient) {
    // Filler of the length used for sealed keys, which the recipient cannot open. The signatures
    // below are made over this very text and therefore still match it.
    const std::string sealed = m_toolbox->encodeBase64(std::vector<std::uint8_t>(80, 7));
    const nlohmann::json grant{{"email", recipient.email},
                               {"identity_key_id", recipient.keyId},
                               {"encrypted_item_private_key", sealed},
                               {"item_signature", sign(test.valueKeys, sealed)},
                               {"sharer_signature", sign(owner, sealed)},
                               {"dek_info", test.item.dekInfo},
                               {"version", test.item.version}};
    const nlohmann::json share{{"item_id", test.item.id},
                               {"sharer_identity_key_id", owner.keyId},
                               {"sharer_email", owner.email},
                               {"locker_name", "Locker"},
                               {"keys", nlohmann::json::array({grant})},
                               {"pending", nlohmann::json::array()}};
    signIn(owner);
    // The result goes back unchecked, so a test can also expect a refusal.
    return run(std::make_shared<ApiRequestBuilderShareItem>(share));
}

std::string ComponentHarness::nowMilliseconds() {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count());
}

// Signs timestamp, action and item id joined without separators: "1500", "delete" and "abc" give
// "1500deleteabc". The timestamp comes from the caller, so several items can be signed with the
// same one.
nlohmann::json ComponentHarness::actionItem(const Person& person, const std::string& timestamp,
                                            const std::string& action,
                                            const std::string& itemId) const {
    return {{"item_id", itemId}, {"action_signature", sign(person, timestamp + action + itemId)}};
}

nlohmann::json ComponentHarness::sent(const std::string& path) const {
    nlohmann::json exact = nlohmann::json::array();
    for (const auto& entry : apitest::loggedRequests(QString::fromStdString(path), m_since)) {
        // Requests without a user are kept, since one sent before sign-in has no user id. They may
        // come from another program at the same emulator, so a test of such a path has to filter
        // further.
        const bool ours =
            entry["user_id"].is_null() || m_userIds.contains(entry["user_id"].get<std::string>());
        // The exact comparison keeps longer paths out, such as "/v1/users/containers/count" when
        // "/v1/users/containers" is asked for.
        if (entry["path"] == path && ours) {
            exact.push_back(entry);
        }
    }
    return exact;
}

// Expects exactly one GET to the path since SetUp; other methods are ignored. With none the test
// fails and the list is empty; with several it fails and the last one is returned.
std::vector<std::pair<std::string, std::string>> ComponentHarness::sentQuery(
    const std::string& path) const {
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& entry : sent(path)) {
        if (entry["method"] == "GET") {
            entries.push_back(entry);
        }
    }
    EXPECT_EQ(entries.size(), 1u) << entries.dump();
    std::vector<std::pair<std::string, std::string>> pairs;
    if (entries.empty()) {
        return pairs;
    }
    const QUrlQuery query(QString::fromStdString(entries.back()["query"].get<std::string>()));
    // Names and values come back percent-decoded in the order sent, so "a%20b" reads "a b";
    // QUrlQuery leaves a "+" as it is.
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        pairs.emplace_back(name.toStdString(), value.toStdString());
    }
    return pairs;
}

}  // namespace componenttest
