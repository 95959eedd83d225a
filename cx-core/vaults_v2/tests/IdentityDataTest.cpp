/*
 * Tests how identity_data is built from plain or password-encrypted keys and which keys it then
 * hands out. The selection tests compare its encryption and decryption keys with X25519 keys that
 * libsodium derives from the same Ed25519 pairs. The mismatch table damages one part of a pair at
 * a time and expects the constructor path to refuse it. The encrypted tests follow the order
 * inside from_encrypted: the signature over the encrypted key, then the key derivation from the
 * password, then the decryption, then the match with the public key.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include "cxcrypto/CryptoException.h"
#include "cxexception/ZkApiException.h"
#include "support/ExpectThrow.h"
#include "support/Identities.h"
#include "zkapi/identity/IdentityData.h"

namespace {

using namespace vaultstest;
using namespace zkapi::vaults_v2::identity;
using cxcrypto::CryptoException;
using zkapi::ZkApiException;

// Cheapest Argon2id settings libsodium accepts; the stored format is the same.

std::vector<unsigned char> x25519Public(const RawPair& pair) {
    std::vector<unsigned char> out(32);
    // The conversion fails for bytes that are no valid Ed25519 point, so its result is checked. A
    // silent failure would leave zeros in the expected key.
    EXPECT_EQ(crypto_sign_ed25519_pk_to_curve25519(out.data(), pair.publicKey.data()), 0);
    return out;
}

// Computes the expected X25519 secret straight from libsodium, independent of the code under test.
// It matches x25519Public for the same pair, so the two halves can be compared separately.
std::vector<unsigned char> x25519Secret(const RawPair& pair) {
    std::vector<unsigned char> out(32);
    crypto_sign_ed25519_sk_to_curve25519(out.data(), pair.secretKey.data());
    return out;
}

// Copies any key type with data() and size() into plain bytes, so that differently typed keys can
// be compared with the vectors of the test support code.
template <typename Key>
std::vector<unsigned char> raw(const Key& key) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(key.data());
    return {bytes, bytes + key.size()};
}

// Without business data, items and secrets share one key: the identity's signing pair converted to
// X25519. Encryption and decryption must agree on this choice, or the user could not open what was
// sealed for them.
TEST(IdentityKeySelection, PersonalKeysComeFromTheIdentityPair) {
    const TestIdentity test = personalIdentity();
    const identity_data identity = test.data();
    EXPECT_FALSE(identity.b2b.has_value());
    EXPECT_EQ(raw(identity.get_item_encryption_key()), x25519Public(test.keys));
    EXPECT_EQ(raw(identity.get_secret_encryption_key()), x25519Public(test.keys));
    EXPECT_EQ(raw(identity.get_item_decryption_keypair().privateKey), x25519Secret(test.keys));
    EXPECT_EQ(raw(identity.get_secret_decryption_keypair().privateKey), x25519Secret(test.keys));
    EXPECT_EQ(raw(identity.get_item_decryption_keypair().publicKey), x25519Public(test.keys));
}

// Items and secrets use two different root folder pairs here, so swapping them would be caught.
// The identity pair remains the user's own and is not replaced by a folder pair.
TEST(IdentityKeySelection, BusinessItemAndSecretKeysComeFromTheRootFolderPairs) {
    const TestIdentity test = businessIdentity();
    const identity_data identity = test.data();
    ASSERT_TRUE(identity.b2b.has_value());
    EXPECT_EQ(raw(identity.get_item_encryption_key()), x25519Public(*test.rootFolder));
    EXPECT_EQ(raw(identity.get_secret_encryption_key()), x25519Public(*test.rootFolderSecret));
    EXPECT_EQ(raw(identity.get_item_decryption_keypair().privateKey),
              x25519Secret(*test.rootFolder));
    EXPECT_EQ(raw(identity.get_secret_decryption_keypair().privateKey),
              x25519Secret(*test.rootFolderSecret));
    EXPECT_EQ(raw(identity.keypair.publicKey), test.keys.publicKey);
    EXPECT_EQ(identity.b2b->organization_key_id, kOrganizationKeyId);
    EXPECT_EQ(raw(identity.b2b->organization_public_key), test.organization->publicKey);
}

// A name for the test and a function that spoils the pair in place. A plain function pointer is
// enough because the lambdas in the table capture nothing.
struct MismatchCase {
    std::string name;
    void (*damage)(RawPair& pair);
};

class SecretKeyMismatch : public testing::TestWithParam<MismatchCase> {};

TEST_P(SecretKeyMismatch, IsRefusedWithTheValidationError) {
    TestIdentity test = personalIdentity();
    // The damage happens before data() is called, so the refusal has to come from building the
    // identity and not from a later use of its keys.
    GetParam().damage(test.keys);
    EXPECT_CX_THROW(test.data(), ZkApiException, ZkApiException::SignatureValidationFailed,
                    "Signature validation failed");
}

// A libsodium Ed25519 secret key is 64 bytes: the seed in bytes 0 to 31 and a copy of the public
// key in bytes 32 to 63. Comparing that copy with the given public key would miss a foreign seed,
// and deriving the key from the seed alone would miss a foreign copy, so both halves have their
// own row.
INSTANTIATE_TEST_SUITE_P(
    Table, SecretKeyMismatch,
    testing::Values(
        MismatchCase{"SecretKeyOfAnotherPair",
                     [](RawPair& pair) { pair.secretKey = newSigningPair().secretKey; }},
        MismatchCase{"PublicKeyOfAnotherPair",
                     [](RawPair& pair) { pair.publicKey = newSigningPair().publicKey; }},
        // The half inside the secret key agrees, the seed does not.
        MismatchCase{"SeedOfAnotherPair",
                     [](RawPair& pair) {
                         const RawPair other = newSigningPair();
                         std::copy(other.secretKey.begin(), other.secretKey.begin() + 32,
                                   pair.secretKey.begin());
                     }},
        MismatchCase{"EmbeddedPublicHalfOfAnotherPair",
                     [](RawPair& pair) {
                         // The seed is still right and the given public key still belongs to it;
                         // just the copy in bytes 32 to 63 is wrong.
                         const RawPair other = newSigningPair();
                         std::copy(other.publicKey.begin(), other.publicKey.end(),
                                   pair.secretKey.begin() + 32);
                     }}),
    [](const auto& info) { return info.param.name; });

// Encrypts with the test cost. Callers must pass kTestCost to from_encrypted too, since Argon2id
// derives a different key under any other cost and the decryption would fail.
input_identity_data_encrypted cheapIdentity(const RawPair& pair, const std::string& password) {
    return encryptedInput(pair, password, kTestCost.operations, kTestCost.memoryBytes);
}

// The private key is compared in full, so the stored form has to keep all 64 bytes.
TEST(EncryptedIdentity, TheRightPasswordGivesThePairWhosePublicKeyWasGiven) {
    const RawPair pair = newSigningPair();
    const identity_data identity = identity_data::from_encrypted(
        cheapIdentity(pair, "correct horse"), std::nullopt, kTestCost);
    EXPECT_EQ(raw(identity.keypair.publicKey), pair.publicKey);
    EXPECT_EQ(raw(identity.keypair.privateKey), pair.secretKey);
    EXPECT_EQ(identity.identity_id, kIdentityId);
    EXPECT_EQ(identity.identity_key_id, kIdentityKeyId);
}

TEST(EncryptedIdentity, TheStoredCostIsArgon2idAtThreePassesAnd256MiB) {
    const RawPair pair = newSigningPair();
    // No cost is passed to from_encrypted, so its default has to equal the one used for
    // encrypting: 3 passes and 268435456 = 256 * 1024 * 1024 bytes. Changing that default would
    // lock out identities that are already stored. This test needs that much memory, unlike the
    // others.
    const identity_data identity =
        identity_data::from_encrypted(encryptedInput(pair, "pw", 3, 268435456), std::nullopt);
    EXPECT_EQ(raw(identity.keypair.privateKey), pair.secretKey);
}

TEST(EncryptedIdentity, AWrongPasswordFailsInTheDecryption) {
    input_identity_data_encrypted input = cheapIdentity(newSigningPair(), "right");
    // Nothing but the password changes, so the signature still verifies and the error comes from
    // the authenticated decryption.
    input.master_password = "wrong";
    EXPECT_CX_THROW(identity_data::from_encrypted(input, std::nullopt, kTestCost), CryptoException,
                    CryptoException::AeadDecryptionFailed, "Decryption failed");
}

TEST(EncryptedIdentity, AChangedKeyTextFailsItsSignatureBeforeThePasswordIsUsed) {
    input_identity_data_encrypted input = cheapIdentity(newSigningPair(), "right");
    // Swapping one letter for another keeps the text valid Base64 of the same length, so the
    // decoder accepts it and the signature is what fails.
    input.encrypted_private_key_b64[5] = input.encrypted_private_key_b64[5] == 'A' ? 'B' : 'A';
    input.master_password.clear();  // would be "Password is too short" if it were used
    EXPECT_CX_THROW(identity_data::from_encrypted(input, std::nullopt, kTestCost), ZkApiException,
                    ZkApiException::SignatureValidationFailed, "Signature validation failed");
}

TEST(EncryptedIdentity, AnEmptyPasswordWithAValidSignatureIsTooShort) {
    input_identity_data_encrypted input = cheapIdentity(newSigningPair(), "right");
    // The counterpart of the test above: the signature is intact, so the call gets as far as the
    // key derivation and reports the password.
    input.master_password.clear();
    EXPECT_CX_THROW(identity_data::from_encrypted(input, std::nullopt, kTestCost), CryptoException,
                    CryptoException::InvalidPasswordLength, "Password is too short");
}

TEST(EncryptedIdentity, ASecretKeyOfAnotherPairIsRefused) {
    const RawPair pair = newSigningPair();
    input_identity_data_encrypted input = cheapIdentity(newSigningPair(), "pw");
    // Signed correctly by the stored key, but the decrypted secret belongs to another pair.
    input.public_key_b64 = toB64(pair.publicKey);
    // Signing again with the replacement key lets the signature check pass, and the password is
    // correct, so the decryption succeeds as well. The mismatch is found after that, by comparing
    // the decrypted secret key with the public key. The error code is the same as for a bad
    // signature.
    input.private_signature_b64 = sign(pair.secretKey, input.encrypted_private_key_b64);
    EXPECT_CX_THROW(identity_data::from_encrypted(input, std::nullopt, kTestCost), ZkApiException,
                    ZkApiException::SignatureValidationFailed, "Signature validation failed");
}

TEST(EncryptedIdentity, BadBase64FailsInTheDecoders) {
    input_identity_data_encrypted input = cheapIdentity(newSigningPair(), "pw");
    // Four characters decode to three bytes, which is valid Base64 but too short for the salt. The
    // signature covers the encrypted key text and not the salt, so this error is not hidden by a
    // signature failure.
    input.salt_b64 = "AAAA";
    EXPECT_CX_THROW(identity_data::from_encrypted(input, std::nullopt, kTestCost), CryptoException,
                    CryptoException::Base64DecodeFailed,
                    "Not enough data to fill buffer while decoding from base64");
}

}  // namespace
