/*
 * Builds key records for the unlock tests with real cryptography, so the code under test decrypts
 * and verifies genuine data. Each make() generates a key pair, derives one key from the password
 * and one from the recovery key over the same salt, and stores the secret key encrypted under
 * both. StoredIdentity also signs the two encrypted texts with the pair's own secret key, while
 * LegacyKeychain has no signatures. The pair stays beside the JSON so that a test can compare an
 * unlocked key with it.
 */
#include "StoredIdentity.h"

#include <stdexcept>

namespace unlocktest {
namespace {

// Turns a failed crypto result into an exception that carries its message. A failing step
// therefore ends the test there, and value() is never read from a result that holds an error.
template <class T>
T valueOf(CXCryptoResult<T> result) {
    if (!result.ok()) {
        throw std::runtime_error(result.error().message);
    }
    return std::move(result).value();
}

// Derives the key with kCheapCost, so whatever decrypts the text must derive at that same cost and
// with the same salt, or it arrives at a different key.
std::string encrypted(const CXSecretBytes& plain, std::string_view secret,
                      const std::vector<std::uint8_t>& salt, CXBase64Variant variant) {
    const auto key = valueOf(
        CXIdentityCrypto::derivePasswordKey(CXSecretBytes::fromText(secret), salt, kCheapCost));
    return base64(valueOf(CXIdentityCrypto::encryptXChaCha20(key, plain.bytes())), variant);
}

// Signs the characters of the encoded text, not the bytes they stand for. Encoding the same
// ciphertext again in the other alphabet could change the text and so break the signature.
std::string signature(const CXSecretBytes& secretKey, const std::string& text) {
    return base64(valueOf(CXIdentityCrypto::signText(secretKey, text)), CXBase64Variant::standard);
}

}  // namespace

std::vector<std::uint8_t> saltBytes(std::uint8_t seed) {
    // 0xfb and 0xff give "+" and "/" in the standard alphabet, "-" and "_" in the URL-safe one.
    std::vector<std::uint8_t> salt(16, seed);
    // The three bytes split into the six-bit groups 62, 63, 62, 63, so the encoded salt starts
    // with "+/+/" in the standard alphabet and "-_-_" in the URL-safe one.
    salt[0] = 0xfb;
    salt[1] = 0xff;
    salt[2] = 0xbf;
    return salt;
}

std::string base64(const std::vector<std::uint8_t>& bytes, CXBase64Variant variant) {
    return CXIdentityCrypto::base64Encode(bytes, variant);
}

StoredIdentity StoredIdentity::make(std::string_view password, std::string_view recoveryKey,
                                    std::vector<std::uint8_t> salt) {
    StoredIdentity identity;
    identity.pair = valueOf(CXIdentityCrypto::generateEd25519KeyPair());
    identity.salt = base64(salt, CXBase64Variant::standard);
    const std::string privateKey =
        encrypted(identity.pair.secretKey, password, salt, CXBase64Variant::standard);
    const std::string recovery =
        encrypted(identity.pair.secretKey, recoveryKey, salt, CXBase64Variant::standard);
    // The two signatures are made over the very strings stored beside them, so a test that alters
    // an encrypted text must sign it again to keep the record consistent.
    identity.keys = {{"identity_key_id", "6f1c2a34-5b6d-4e7f-8a9b-0c1d2e3f4a5b"},
                     {"public_key", base64(identity.pair.publicKey, CXBase64Variant::standard)},
                     {"encrypted_private_key", privateKey},
                     {"encrypted_recovery_key", recovery},
                     {"private_signature", signature(identity.pair.secretKey, privateKey)},
                     {"recovery_signature", signature(identity.pair.secretKey, recovery)},
                     {"salt", identity.salt},
                     {"dek_info", "XChaCha20-Poly1305-IETF"},
                     {"version", "1.2.0"}};
    return identity;
}

// The single record is wrapped in an array, so readers reach it as keys[0].
nlohmann::json StoredIdentity::identity() const {
    return {{"identity_id", "00000000-0000-4000-8000-000000000001"},
            {"keys", nlohmann::json::array({keys})}};
}

LegacyKeychain LegacyKeychain::make(std::string_view password, std::string_view recoveryKey,
                                    const std::vector<std::uint8_t>& salt) {
    LegacyKeychain keychain;
    keychain.pair = valueOf(CXIdentityCrypto::generateX25519KeyPair());
    // The record holds no salt, so the caller has to supply the one passed in here wherever the
    // keychain is to be opened.
    keychain.record = {{"guid", "a0b1c2d3-e4f5-4a6b-8c7d-9e0f1a2b3c4d"},
                       {"public_key", base64(keychain.pair.publicKey, CXBase64Variant::urlSafe)},
                       {"encrypted_private_key", encrypted(keychain.pair.secretKey, password, salt,
                                                           CXBase64Variant::urlSafe)},
                       {"encrypted_recovery_key", encrypted(keychain.pair.secretKey, recoveryKey,
                                                            salt, CXBase64Variant::standard)},
                       {"dek_info", "XChaCha20-Poly1305-IETF"},
                       {"active", true},
                       {"updated_at", "2024-01-02T03:04:05+0000"},
                       {"version", "1.0.0"}};
    return keychain;
}

}  // namespace unlocktest
