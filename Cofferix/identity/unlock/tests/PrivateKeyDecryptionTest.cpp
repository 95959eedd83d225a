/*
 * Turns a stored user's key material back into the secret key, first with the master password and
 * later with the recovery key, and checks what comes out. A case stores a user through the
 * fixture, decrypts, and compares the key with the pair the material was made from, or the failure
 * with the expected error case. Log lines, tracked events, reported errors and the number of key
 * derivations are results as well. A later storeUser replaces what the next decryption reads, so
 * the order of storing and decrypting matters within a case.
 */
#include "ComponentHarness.h"
#include "DecryptionFixture.h"
#include "common/analytics/EventAction.h"
#include "dispatch/testing/MainLoop.h"

namespace unlocktest {
namespace {

using cofferix::CommonError;
using Case = CommonError::Case;

// Copies the bytes into a vector, which compares by content and which gtest can print on a
// mismatch.
std::vector<std::uint8_t> bytesOf(const CXSecretBytes& key) {
    return {key.bytes().begin(), key.bytes().end()};
}

// gtest builds a new fixture object for each test, so changes to one case's identity do not reach
// another. No user is stored here: a case that skips storeUser runs without one.
class PrivateKeyDecryption : public DecryptionFixture {
public:
    // Made with both the password and the recovery key, so the password cases and the recovery
    // cases can open the same key pair.
    StoredIdentity m_identity = StoredIdentity::make(kPassword, kRecoveryKey, saltBytes(1));
};

TEST_F(PrivateKeyDecryption, TheIdentityKeyOpensWithThePasswordAndIsTracked) {
    // This user salt is not the one inside the identity's keys, so the success below shows that
    // the salt in the keys takes precedence over the user's.
    storeUser("dXNlcnNhbHR1c2Vyc2FsdA==", m_identity.identity());
    const auto result = decrypt(kPassword);
    EXPECT_EQ(keyOf(result), bytesOf(m_identity.pair.secretKey));
    EXPECT_EQ(m_derivations->derivations(), 1);
    EXPECT_EQ(m_log.count("Successfully decrypted identity key"), 1u);
    EXPECT_EQ(m_log.count("Successfully unlocked master pass from: test"), 1u);
    const auto tracked = events();
    // Must stop the case when it fails, since the lines below index both events. Their order is
    // checked too: the unlock comes first, the subscription status second.
    ASSERT_EQ(tracked.size(), 2u);
    EXPECT_EQ(tracked[0].action, cofferix::EventAction::masterPassUnlockSuccess);
    EXPECT_EQ(tracked[0].cd2, QStringLiteral("test"));
    EXPECT_EQ(tracked[1].action, cofferix::EventAction::subscriptionStatus);
    EXPECT_EQ(tracked[1].label, QStringLiteral("free"));
}

TEST_F(PrivateKeyDecryption, AWrongPasswordIsDecryptKeyFailedAndTrackedWithoutThePassword) {
    storeUser("dXNlcnNhbHR1c2Vyc2FsdA==", m_identity.identity());
    EXPECT_EQ(failureOf(decrypt("correct horse battery!")), Case::decryptKeyFailed);
    // An empty password is not a case of its own: it ends in the same error as a wrong one and
    // leaves the same log line.
    EXPECT_EQ(failureOf(decrypt("")), Case::decryptKeyFailed);
    const auto tracked = events();
    // Two failures add up to two events, whereas a single success already leaves two.
    ASSERT_EQ(tracked.size(), 2u);
    EXPECT_EQ(tracked[0].action, cofferix::EventAction::masterPassUnlockFail);
    // The expected label is built from the error alone, without any password, so equality shows
    // that nothing typed went into the event.
    EXPECT_EQ(tracked[0].label, CommonError::decryptKeyFailed().errorDescription());
    EXPECT_EQ(m_log.count("Failed to unlock from test: Master password is incorrect"), 2u);
}

TEST_F(PrivateKeyDecryption, TheIdentityWinsEvenWhenItFails) {
    const auto legacy = LegacyKeychain::make("legacy password", kRecoveryKey, saltBytes(1));
    // Both kinds of material are stored with the same salt bytes, and the password used below fits
    // the legacy record. A fallback to that record would therefore succeed and show up here.
    storeUser(m_identity.salt, m_identity.identity(), legacy.record);
    EXPECT_EQ(failureOf(decrypt("legacy password")), Case::decryptKeyFailed);
    EXPECT_EQ(m_log.count("Successfully decrypted keychain key"), 0u);
}

TEST_F(PrivateKeyDecryption, IdentityKeysWithoutASaltUseTheUsersSalt) {
    auto identity = m_identity.identity();
    // With no salt in the keys the user's salt is used. It holds the same bytes, so the same key
    // is derived.
    identity["keys"][0].erase("salt");
    storeUser(m_identity.salt, identity);
    EXPECT_EQ(keyOf(decrypt(kPassword)), bytesOf(m_identity.pair.secretKey));
}

// The same salt bytes written in either alphabet derive the same key.
class SaltAlphabet : public PrivateKeyDecryption,
                     public ::testing::WithParamInterface<CXBase64Variant> {};

TEST_P(SaltAlphabet, DerivesTheSameKey) {
    auto identity = m_identity.identity();
    // Rewrites the spelling of the salt and leaves its bytes alone.
    identity["keys"][0]["salt"] = base64(saltBytes(1), GetParam());
    const std::string salt = identity["keys"][0]["salt"];
    // The standard alphabet has + and / where the URL-safe one has - and _. A salt without any of
    // these reads the same in both, and the two runs would then test one and the same string.
    ASSERT_NE(salt.find_first_of(GetParam() == CXBase64Variant::standard ? "+/" : "-_"),
              std::string::npos);
    storeUser("dXNlcnNhbHR1c2Vyc2FsdA==", identity);
    EXPECT_EQ(keyOf(decrypt(kPassword)), bytesOf(m_identity.pair.secretKey));
}

INSTANTIATE_TEST_SUITE_P(PrivateKeyDecryption, SaltAlphabet,
                         ::testing::Values(CXBase64Variant::standard, CXBase64Variant::urlSafe));

TEST_F(PrivateKeyDecryption, ARefusedSessionIsTokenNotFoundAndDerivesNothing) {
    storeUser(m_identity.salt, m_identity.identity());
    // The right password and an intact identity are in place, so the refused session is the one
    // thing that can stop this unlock. It does so before any derivation and before any event is
    // tracked.
    addFault({{"path", "/v2/users/current"}, {"status", 401}});
    EXPECT_EQ(failureOf(decrypt(kPassword)), Case::tokenNotFound);
    EXPECT_EQ(m_derivations->derivations(), 0);
    EXPECT_TRUE(events().empty());
}

TEST_F(PrivateKeyDecryption, NoStoredUserIsUserNotFound) {
    EXPECT_EQ(failureOf(decrypt(kPassword)), Case::userNotFound);
    EXPECT_EQ(m_derivations->derivations(), 0);
}

// The counterpart of the refused session: a 401 answer blocks the unlock, while getting no answer
// lets it go on with the stored user.
TEST_F(PrivateKeyDecryption, AServiceThatCannotBeReachedStillUnlocks) {
    storeUser(m_identity.salt, m_identity.identity());
    // The connection closes before any answer, as with no network.
    addFault({{"path", "/v2/users/current"}, {"stall_seconds", 0}});
    EXPECT_EQ(keyOf(decrypt(kPassword)), bytesOf(m_identity.pair.secretKey));
}

// A hostile or broken identity stored by the user refresh never yields a key.
struct Damage {
    // Becomes the last part of the test's name, so it has to be unique in the list and may hold
    // just letters, digits and underscores.
    const char* name;
    // Changes the first entry of the identity's keys in place, before the user is stored.
    std::function<void(nlohmann::json& keys, const StoredIdentity& other)> apply;
};

// The password is right in every run, so a failure comes from the damage and not from the typing.
class DamagedIdentity : public PrivateKeyDecryption,
                        public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedIdentity, IsDecryptKeyFailed) {
    // Shares password, recovery key and salt with m_identity but has another key pair. Parts
    // borrowed from it are well formed and fit the same password, so they must be refused because
    // they do not belong to the rest.
    const auto other = StoredIdentity::make(kPassword, kRecoveryKey, saltBytes(1));
    auto identity = m_identity.identity();
    GetParam().apply(identity["keys"][0], other);
    storeUser(m_identity.salt, identity);
    EXPECT_EQ(failureOf(decrypt(kPassword)), Case::decryptKeyFailed);
}

INSTANTIATE_TEST_SUITE_P(
    PrivateKeyDecryption, DamagedIdentity,
    ::testing::Values(
        Damage{"SwappedPublicKey",
               [](nlohmann::json& keys, const StoredIdentity& other) {
                   keys["public_key"] = other.keys["public_key"];
               }},
        Damage{"SwappedPublicKeyWithoutSignature",
               [](nlohmann::json& keys, const StoredIdentity& other) {
                   keys["public_key"] = other.keys["public_key"];
                   // With the signature gone, the check that the opened key and the public key
                   // form a pair is what has to notice the swap.
                   keys.erase("private_signature");
               }},
        Damage{"OtherSignature",
               [](nlohmann::json& keys, const StoredIdentity& other) {
                   keys["private_signature"] = other.keys["private_signature"];
               }},
        Damage{"CiphertextOfAnotherIdentity",
               [](nlohmann::json& keys, const StoredIdentity& other) {
                   // Ciphertext and signature fit each other here, as both come from the other
                   // identity. What gives them away is the public key, which is still this
                   // identity's own.
                   keys["encrypted_private_key"] = other.keys["encrypted_private_key"];
                   keys["private_signature"] = other.keys["private_signature"];
               }},
        Damage{"SaltNotBase64",
               [](nlohmann::json& keys, const StoredIdentity&) { keys["salt"] = "not base64!"; }},
        Damage{"ShortSalt",
               [](nlohmann::json& keys, const StoredIdentity&) { keys["salt"] = "c2FsdA=="; }},
        Damage{"CiphertextNotBase64",
               [](nlohmann::json& keys, const StoredIdentity&) {
                   // The percent sign belongs to neither base64 alphabet, so there is no
                   // ciphertext to decode at all.
                   keys["encrypted_private_key"] = "%%%";
               }},
        Damage{"PublicKeyTooShort",
               [](nlohmann::json& keys, const StoredIdentity&) { keys["public_key"] = "AAAA"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The core checks the signature before it derives: under a cost that cannot derive, a changed
// signature is refused as such, while the intact identity reaches the derivation and fails there.
TEST_F(PrivateKeyDecryption, AChangedSignatureIsRefusedBeforeAnyDerivation) {
    // Replaces the service that decrypt uses. From here on, reaching the derivation shows as
    // derivePasswordFailed, which makes the order of the steps visible in the error.
    m_decryption = makeService(m_service, CXArgon2Cost{1, 1});
    storeUser(m_identity.salt, m_identity.identity());
    EXPECT_EQ(failureOf(decrypt(kPassword)), Case::derivePasswordFailed);

    auto identity = m_identity.identity();
    std::string signature = identity["keys"][0]["private_signature"];
    // Picks a character that surely differs and stays within the base64 alphabet: A becomes B,
    // anything else becomes A. The signature still decodes, so it fails as a wrong signature and
    // not as broken text.
    signature[5] = signature[5] == 'A' ? 'B' : 'A';
    identity["keys"][0]["private_signature"] = signature;
    storeUser(m_identity.salt, identity);
    // The cost is still the unusable one. A derivation before the check would give
    // derivePasswordFailed again, as it did for the intact identity.
    EXPECT_EQ(failureOf(decrypt(kPassword)), Case::decryptKeyFailed);
    EXPECT_EQ(m_log.count("The identity check failed"), 1u);
}

// A missing signature is tolerated, unlike a wrong one. The pair check takes its place, and the
// log line is the trace that remains.
TEST_F(PrivateKeyDecryption, AnIdentityWithoutSignatureIsOpenedWithThePairCheckAndLogged) {
    auto identity = m_identity.identity();
    identity["keys"][0].erase("private_signature");
    storeUser(m_identity.salt, identity);
    EXPECT_EQ(keyOf(decrypt(kPassword)), bytesOf(m_identity.pair.secretKey));
    EXPECT_EQ(m_log.count("The identity carries no signature"), 1u);
}

TEST_F(PrivateKeyDecryption, TheLegacyRecordOpensOnlyWithItsOwnPublicKey) {
    const auto legacy = LegacyKeychain::make(kPassword, kRecoveryKey, saltBytes(2));
    // Without an identity the legacy record is used, and it takes its salt from the user, written
    // here in the URL-safe alphabet.
    storeUser(base64(saltBytes(2), CXBase64Variant::urlSafe), std::nullopt, legacy.record);
    EXPECT_EQ(keyOf(decrypt(kPassword)), bytesOf(legacy.pair.secretKey));
    EXPECT_EQ(m_log.count("Successfully decrypted keychain key"), 1u);

    auto swapped = legacy.record;
    // The ciphertext stays as it was and still fits the password. Only the public key comes from
    // another record, so the refusal below is due to the mismatch.
    swapped["public_key"] =
        LegacyKeychain::make(kPassword, kRecoveryKey, saltBytes(2)).record["public_key"];
    storeUser(base64(saltBytes(2), CXBase64Variant::urlSafe), std::nullopt, swapped);
    EXPECT_EQ(failureOf(decrypt(kPassword)), Case::decryptKeyFailed);
    // The fetched record of the legacy cloud keys is checked against its own key the same way.
    EXPECT_THROW(m_decryption->decryptedKeychainKey(
                     std::string(legacy.record["encrypted_private_key"]),
                     CXSecretBytes::fromText(kPassword), std::string(swapped["public_key"])),
                 CommonError);
}

TEST_F(PrivateKeyDecryption, AUserWithoutKeyMaterialIsDecryptKeyFailed) {
    // The user is there but has neither identity nor legacy record. That counts as a failed
    // decryption, not as a missing user.
    storeUser(m_identity.salt, std::nullopt);
    EXPECT_EQ(failureOf(decrypt(kPassword)), Case::decryptKeyFailed);
}

TEST_F(PrivateKeyDecryption, TheObservableEmitsTheKeyOrFails) {
    storeUser(m_identity.salt, m_identity.identity());
    // A success emits exactly one value, the key. The wrong password below ends the stream with
    // the error instead.
    const auto outcome = componenttest::await(m_decryption->decryptKeyObservable(
        CXSecretBytes::fromText(kPassword), cofferix::ActionSelectedFrom::mainApp));
    ASSERT_EQ(outcome.values.size(), 1u);
    EXPECT_EQ(bytesOf(outcome.values[0]), bytesOf(m_identity.pair.secretKey));
    const auto failed = componenttest::await(m_decryption->decryptKeyObservable(
        CXSecretBytes::fromText("nope"), cofferix::ActionSelectedFrom::mainApp));
    EXPECT_TRUE(failed.failedWith(Case::decryptKeyFailed));
}

// The recovery key: the identity's encrypted recovery key, else the legacy record's.
class RecoveryDecryption : public PrivateKeyDecryption {
public:
    // Turns the callback into a return value by running the main loop until the callback has
    // filled the local. If it does not come in time, the expectation records the failure and a
    // default outcome is returned, so the case goes on without an exception from an empty
    // optional.
    cofferix::RecoveryDecryptionOutcome recover(const std::string& recoveryKey) {
        std::optional<cofferix::RecoveryDecryptionOutcome> outcome;
        m_recovery->decryptSecretKey(CXSecretBytes::fromText(recoveryKey),
                                     [&](cofferix::RecoveryDecryptionOutcome o) { outcome = o; });
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(cofferix::RecoveryDecryptionOutcome{});
    }

    // Shares settings, derivation counter, crash reporter, events and log with the fixture, so the
    // fixture's helpers see what this service does. As a member initializer it runs after the base
    // constructors but before SetUp, so those members must be ready by then.
    std::shared_ptr<cofferix::SecretKeyDecryptionService> m_recovery =
        cofferix::SecretKeyDecryptionService::create(
            {m_settings,
             std::make_shared<const cofferix::CryptoToolbox>(
                 cofferix::IdentityCryptoCore::library(), kCheapCost),
             m_derivations, m_crashReporter,
             [events = m_events](const cofferix::TrackableEvent& e) { events->push_back(e); },
             &m_log.logger()});
};

TEST_F(RecoveryDecryption, TheIdentitysRecoveryKeyOpensOnTheDerivationQueue) {
    storeUser(m_identity.salt, m_identity.identity());
    const auto outcome = recover(kRecoveryKey);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(bytesOf(m_recovery->secretKey()), bytesOf(m_identity.pair.secretKey));
    EXPECT_EQ(m_derivations->derivations(), 1);
    // One event here, where a password unlock also tracks the subscription status.
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].action, cofferix::EventAction::enterRecoveryKeySuccess);
}

TEST_F(RecoveryDecryption, AWrongOrMismatchedRecoveryKeyIsADecryptionErrorThatIsReported) {
    auto identity = m_identity.identity();
    // Gives the identity a foreign public key. The loop then covers two failures: a wrong recovery
    // key on an intact identity, and the right recovery key on this mismatched one.
    identity["keys"][0]["public_key"] =
        StoredIdentity::make(kPassword, kRecoveryKey, saltBytes(1)).keys["public_key"];
    for (const auto& [stored, key] :
         {std::pair{m_identity.identity(), std::string("WRONG1234EFGH5678IJKL9012MNOP3456")},
          std::pair{identity, std::string(kRecoveryKey)}}) {
        storeUser(m_identity.salt, stored);
        const auto outcome = recover(key);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_TRUE(outcome.isDecryptionError);
    }
    // Neither failure leaves a key behind in the service, and each is reported once, which makes
    // two errors for two rounds.
    EXPECT_TRUE(m_recovery->secretKey().empty());
    ASSERT_EQ(m_crashReporter->errors().size(), 2u);
    EXPECT_EQ(m_crashReporter->errors()[0].kind(), Case::failedToDecryptWithRecoveryKey);
}

TEST_F(RecoveryDecryption, AUserWithoutIdentityKeysIsTriedAgainstTheLegacyRecord) {
    const auto legacy = LegacyKeychain::make(kPassword, kRecoveryKey, saltBytes(3));
    storeUser(base64(saltBytes(3), CXBase64Variant::standard), std::nullopt, legacy.record);
    EXPECT_TRUE(recover(kRecoveryKey).succeeded);
    EXPECT_EQ(bytesOf(m_recovery->secretKey()), bytesOf(legacy.pair.secretKey));

    // Stores the user again without the legacy record, so there is nothing left to try.
    storeUser(base64(saltBytes(3), CXBase64Variant::standard), std::nullopt);
    const auto nothing = recover(kRecoveryKey);
    EXPECT_FALSE(nothing.succeeded);
    // Having nothing to decrypt fails without the decryption flag, which sets it apart from a
    // recovery key that was tried and did not fit.
    EXPECT_FALSE(nothing.isDecryptionError);
}

}  // namespace
}  // namespace unlocktest
