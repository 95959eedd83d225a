/*
 * Wraps the crypto core with length checks, Base64 decoding and one error type. Inputs are decoded
 * or measured first, then passed to the core, and a failed core result becomes the CommonError
 * that the calling method names. Key material stays in CXSecretBytes from decoding to return,
 * while public data uses plain byte vectors and strings. The password path chains the others: a
 * derived key leaves as Base64 text and goes straight into the encryption, which decodes it again.
 */
#include "identity/crypto/CryptoToolbox.h"

#include <utility>

#include "common/CommonError.h"

namespace cofferix {
namespace {

constexpr std::size_t kEd25519PublicSize = 32;
// The 32-byte seed followed by the 32-byte public key, so a bare seed does not pass the checks
// against this size.
constexpr std::size_t kEd25519SecretSize = 64;
constexpr std::size_t kX25519KeySize = 32;
constexpr std::size_t kSymmetricKeySize = 32;
constexpr std::size_t kSaltSize = 16;

CXBase64Variant other(CXBase64Variant variant) {
    return variant == CXBase64Variant::standard ? CXBase64Variant::urlSafe
                                                : CXBase64Variant::standard;
}

// Takes the result by value so that its content can be moved out. The caller picks the error,
// which is built even on success, and nothing the core reported about the failure is passed on.
template <typename T>
T valueOr(CXCryptoResult<T> result, const CommonError& error) {
    if (!result.ok()) {
        throw error;
    }
    return std::move(result).value();
}

}  // namespace

CryptoToolbox::CryptoToolbox(std::shared_ptr<const IdentityCryptoCore> core, CXArgon2Cost cost)
    : m_core(std::move(core)), m_cost(cost) {}

std::optional<CryptoToolbox::Bytes> CryptoToolbox::decodeBase64(std::string_view text,
                                                                CXBase64Variant first) const {
    // The alphabets differ in two characters, so a text without them reads the same in both. With
    // standard first, "-_-_" fails and is then read as URL-safe, giving FB FF BF.
    for (const auto variant : {first, other(first)}) {
        auto decoded = m_core->base64Decode(text, variant);
        if (decoded.ok()) {
            return std::move(decoded).value();
        }
    }
    return std::nullopt;
}

std::string CryptoToolbox::encodeBase64(std::span<const std::uint8_t> bytes) const {
    return m_core->base64Encode(bytes, CXBase64Variant::standard);
}

CryptoToolbox::Bytes CryptoToolbox::decodeOrThrow(std::string_view text,
                                                  CXBase64Variant first) const {
    auto decoded = decodeBase64(text, first);
    if (!decoded) {
        throw CommonError::convertToBinFailed();
    }
    return std::move(*decoded);
}

// Follows the same order as decodeBase64 but through the core's secret decoder, so the key's bytes
// never sit in an ordinary vector.
CXSecretBytes CryptoToolbox::decodeKeyText(const CXSecretBytes& text, CXBase64Variant first) const {
    for (const auto variant : {first, other(first)}) {
        auto decoded = m_core->base64DecodeSecret(text, variant);
        if (decoded.ok()) {
            return std::move(decoded).value();
        }
    }
    throw CommonError::convertToBinFailed();
}

CryptoToolbox::Bytes CryptoToolbox::convertEd25519PublicKeyToCurve25519(
    std::span<const std::uint8_t> publicKey) const {
    // A wrong length and a key the core refuses end in the same error, so callers cannot tell them
    // apart.
    if (publicKey.size() != kEd25519PublicSize) {
        throw CommonError::convertPublicKeyFailed();
    }
    return valueOr(m_core->convertEd25519PublicKeyToX25519(publicKey),
                   CommonError::convertPublicKeyFailed());
}

CXSecretBytes CryptoToolbox::convertEd25519SecretKeyToCurve25519(
    const CXSecretBytes& secretKey) const {
    if (secretKey.size() != kEd25519SecretSize) {
        throw CommonError::convertPrivateKeyFailed();
    }
    return valueOr(m_core->convertEd25519SecretKeyToX25519(secretKey),
                   CommonError::convertPrivateKeyFailed());
}

CryptoToolbox::Bytes CryptoToolbox::signBase64OfMessage(std::span<const std::uint8_t> message,
                                                        const CXSecretBytes& secretKey) const {
    // The signature covers these characters: the bytes 01 02 03 are signed as "AQID". Signing the
    // raw bytes would produce signatures that verifyBase64Signature rejects.
    const std::string text = encodeBase64(message);
    if (secretKey.size() != kEd25519SecretSize) {
        throw CommonError::signSignatureFailed();
    }
    return valueOr(m_core->signText(secretKey, text), CommonError::signSignatureFailed());
}

bool CryptoToolbox::verifyBase64Signature(std::string_view base64Text,
                                          std::span<const std::uint8_t> signature,
                                          std::span<const std::uint8_t> publicKey) const {
    // The text is neither decoded nor normalised. The same bytes written in the other alphabet can
    // be a different text, and the signature then does not match.
    return m_core->verifyText(publicKey, base64Text, signature);
}

bool CryptoToolbox::isSigningKeyPair(std::span<const std::uint8_t> publicKey,
                                     const CXSecretBytes& secretKey) const {
    return m_core->isConsistentEd25519KeyPair(publicKey, secretKey);
}

CryptoToolbox::Bytes CryptoToolbox::sealToSigningKey(std::span<const std::uint8_t> publicKey,
                                                     std::span<const std::uint8_t> message) const {
    // Sealing works on X25519 keys, so the signing key is converted first. A bad key therefore
    // throws convertPublicKeyFailed before the message is touched.
    const Bytes recipient = convertEd25519PublicKeyToCurve25519(publicKey);
    return valueOr(m_core->sealBox(recipient, message), CommonError::failedToSealMessage());
}

CXSecretBytes CryptoToolbox::openSealedBoxWithSigningKeys(
    std::string_view sealedBox, const CXSecretBytes& secretKey,
    std::span<const std::uint8_t> publicKey) const {
    // Opening needs both halves of the pair in X25519 form. They are converted before the box is
    // decoded, so with a bad key and a bad box the key's error is the one thrown.
    const Bytes x25519Public = convertEd25519PublicKeyToCurve25519(publicKey);
    const CXSecretBytes x25519Secret = convertEd25519SecretKeyToCurve25519(secretKey);
    const Bytes box = decodeOrThrow(sealedBox, CXBase64Variant::standard);
    return valueOr(m_core->openSealedBox(box, x25519Public, x25519Secret),
                   CommonError::failedToDecryptMessage());
}

CXSecretBytes CryptoToolbox::openSealedBoxBase64(std::string_view sealedBox,
                                                 std::string_view recipientPublicKey,
                                                 const CXSecretBytes& recipientSecretKey,
                                                 CXBase64Variant variant) const {
    const Bytes box = decodeOrThrow(sealedBox, variant);
    const Bytes publicKey = decodeOrThrow(recipientPublicKey, variant);
    // Only the public key came in as Base64; the secret key must already be 32 raw bytes. A Base64
    // text of it would be longer and fail here.
    if (publicKey.size() != kX25519KeySize || recipientSecretKey.size() != kX25519KeySize) {
        throw CommonError::decryptBlobFailed();
    }
    const auto plain = valueOr(m_core->openSealedBox(box, publicKey, recipientSecretKey),
                               CommonError::decryptBlobFailed());
    // The plaintext is encoded in the variant asked for, even if the inputs were readable only in
    // the other one.
    return m_core->base64EncodeSecret(plain, variant);
}

CXSecretBytes CryptoToolbox::openAuthenticatedBoxBase64(std::string_view ciphertext,
                                                        std::string_view senderPublicKey,
                                                        const CXSecretBytes& recipientSecretKey,
                                                        std::string_view nonce,
                                                        CXBase64Variant variant) const {
    // The three texts are decoded before any length is looked at, so an unreadable one throws
    // convertToBinFailed even if a key also has the wrong size.
    const Bytes box = decodeOrThrow(ciphertext, variant);
    const Bytes publicKey = decodeOrThrow(senderPublicKey, variant);
    const Bytes nonceBytes = decodeOrThrow(nonce, variant);
    if (publicKey.size() != kX25519KeySize || recipientSecretKey.size() != kX25519KeySize) {
        throw CommonError::decryptBlobFailed();
    }
    // The two keys come from different pairs, the sender's public and the recipient's secret one.
    // The sealed box above takes both from the recipient.
    const auto plain = valueOr(m_core->openBox(box, nonceBytes, publicKey, recipientSecretKey),
                               CommonError::decryptBlobFailed());
    return m_core->base64EncodeSecret(plain, variant);
}

CXSecretBytes CryptoToolbox::randomBytesBase64(std::size_t count) const {
    const CXSecretBytes bytes = m_core->randomBytes(count);
    // The core returns plain bytes here, not a result, so a differing length is the only sign of
    // failure. A count of 0 passes with an empty output.
    if (bytes.size() != count) {
        throw CommonError::generateRandomBytesFailed();
    }
    return m_core->base64EncodeSecret(bytes, CXBase64Variant::standard);
}

CXKeyPair CryptoToolbox::generateSigningKeyPair() const {
    return valueOr(m_core->generateEd25519KeyPair(), CommonError::generatingKeyPairFailed());
}

CXKeyPair CryptoToolbox::generateBoxKeyPair() const {
    return valueOr(m_core->generateX25519KeyPair(), CommonError::generatingKeyPairFailed());
}

CXSecretBytes CryptoToolbox::derivePasswordKey(const CXSecretBytes& password, std::string_view salt,
                                               CXBase64Variant variant) const {
    const Bytes saltBytes = decodeOrThrow(salt, variant);
    // Measured after decoding, so it is the 16 bytes that count and not the length of the text.
    if (saltBytes.size() != kSaltSize) {
        throw CommonError::derivePasswordFailed();
    }
    // The cost is part of the derivation: a toolbox built with another cost gets a different key
    // from the same password and salt.
    const auto key = valueOr(m_core->derivePasswordKey(password, saltBytes, m_cost),
                             CommonError::derivePasswordFailed());
    return m_core->base64EncodeSecret(key, variant);
}

std::string CryptoToolbox::encryptXChaCha20Base64(std::span<const std::uint8_t> message,
                                                  const CXSecretBytes& key) const {
    // The key arrives as Base64 text, the form derivePasswordKey returns. Its size is checked
    // after decoding, since 32 bytes take more than 40 characters as text.
    const CXSecretBytes keyBytes = decodeKeyText(key, CXBase64Variant::standard);
    if (keyBytes.size() != kSymmetricKeySize) {
        throw CommonError::encryptKeyFailed();
    }
    return encodeBase64(
        valueOr(m_core->encryptXChaCha20(keyBytes, message), CommonError::encryptKeyFailed()));
}

CXSecretBytes CryptoToolbox::decryptXChaCha20Base64(std::string_view ciphertext,
                                                    const CXSecretBytes& key,
                                                    CXBase64Variant variant) const {
    const Bytes message = decodeOrThrow(ciphertext, variant);
    const CXSecretBytes keyBytes = decodeKeyText(key, variant);
    if (keyBytes.size() != kSymmetricKeySize) {
        throw CommonError::decryptKeyFailed();
    }
    // A message holds a 24-byte nonce and a 16-byte tag besides the ciphertext, so even an empty
    // plaintext takes 40 bytes. Anything shorter is refused by the core and ends in
    // decryptKeyFailed.
    return valueOr(m_core->decryptXChaCha20(keyBytes, message), CommonError::decryptKeyFailed());
}

std::string CryptoToolbox::encryptBytesWithPassword(std::span<const std::uint8_t> bytes,
                                                    const CXSecretBytes& password,
                                                    std::string_view salt) const {
    // The salt is not part of the returned text, so the caller has to keep it. Reading the data
    // back takes derivePasswordKey with the same password, salt and cost, then
    // decryptXChaCha20Base64.
    const CXSecretBytes key = derivePasswordKey(password, salt, CXBase64Variant::standard);
    return encryptXChaCha20Base64(bytes, key);
}

}  // namespace cofferix
