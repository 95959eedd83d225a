/*
 * Passes crypto operations on to the library and counts them, so that a test can tell whether code
 * under test reached cryptography at all. Key derivation, encryption, boxes, key generation, key
 * conversion, signing and random bytes go through one counting accessor. The Base64 functions use
 * the library directly and leave the count alone. Arguments and results pass through unchanged, so
 * tests see the library's own values and errors.
 */
#include "CountingCrypto.h"

namespace identitytest {

// Raises the count before handing out the library, so a call that then fails is counted as well.
// Use it once per forwarded operation: a second use in the same method would count that operation
// twice.
const cofferix::IdentityCryptoCore& CountingCrypto::counted() const {
    ++m_calls;
    return *m_library;
}

CXCryptoResult<CXSecretBytes> CountingCrypto::derivePasswordKey(const CXSecretBytes& password,
                                                                std::span<const std::uint8_t> salt,
                                                                CXArgon2Cost cost) const {
    return counted().derivePasswordKey(password, salt, cost);
}
CXCryptoResult<CountingCrypto::Bytes> CountingCrypto::encryptXChaCha20(
    const CXSecretBytes& key, std::span<const std::uint8_t> plain) const {
    return counted().encryptXChaCha20(key, plain);
}
CXCryptoResult<CXSecretBytes> CountingCrypto::decryptXChaCha20(
    const CXSecretBytes& key, std::span<const std::uint8_t> message) const {
    return counted().decryptXChaCha20(key, message);
}
CXCryptoResult<CountingCrypto::Bytes> CountingCrypto::sealBox(
    std::span<const std::uint8_t> recipientPublicKey, std::span<const std::uint8_t> message) const {
    return counted().sealBox(recipientPublicKey, message);
}
CXCryptoResult<CXSecretBytes> CountingCrypto::openSealedBox(
    std::span<const std::uint8_t> box, std::span<const std::uint8_t> recipientPublicKey,
    const CXSecretBytes& recipientSecretKey) const {
    return counted().openSealedBox(box, recipientPublicKey, recipientSecretKey);
}
CXCryptoResult<CXSecretBytes> CountingCrypto::openBox(
    std::span<const std::uint8_t> box, std::span<const std::uint8_t> nonce,
    std::span<const std::uint8_t> senderPublicKey, const CXSecretBytes& recipientSecretKey) const {
    return counted().openBox(box, nonce, senderPublicKey, recipientSecretKey);
}
CXCryptoResult<CXKeyPair> CountingCrypto::generateEd25519KeyPair() const {
    return counted().generateEd25519KeyPair();
}
CXCryptoResult<CXKeyPair> CountingCrypto::generateX25519KeyPair() const {
    return counted().generateX25519KeyPair();
}
// Key conversions count although they need no password or message, so a test expecting no crypto
// calls must have its bad input refused before this point.
CXCryptoResult<CountingCrypto::Bytes> CountingCrypto::convertEd25519PublicKeyToX25519(
    std::span<const std::uint8_t> publicKey) const {
    return counted().convertEd25519PublicKeyToX25519(publicKey);
}
CXCryptoResult<CXSecretBytes> CountingCrypto::convertEd25519SecretKeyToX25519(
    const CXSecretBytes& secretKey) const {
    return counted().convertEd25519SecretKeyToX25519(secretKey);
}
CXCryptoResult<CountingCrypto::Bytes> CountingCrypto::signText(const CXSecretBytes& secretKey,
                                                               std::string_view text) const {
    return counted().signText(secretKey, text);
}
// Random bytes count too: a test that makes its keys through a toolbox has to take its starting
// count afterwards.
CXSecretBytes CountingCrypto::randomBytes(std::size_t count) const {
    return counted().randomBytes(count);
}
// From here down the library is used without counted(), because decoding a text is how bad input
// is found. If it counted, a refusal for unreadable Base64 would look like a cryptographic call.
std::string CountingCrypto::base64Encode(std::span<const std::uint8_t> bytes,
                                         CXBase64Variant variant) const {
    return m_library->base64Encode(bytes, variant);
}
CXCryptoResult<CountingCrypto::Bytes> CountingCrypto::base64Decode(std::string_view text,
                                                                   CXBase64Variant variant) const {
    return m_library->base64Decode(text, variant);
}
CXSecretBytes CountingCrypto::base64EncodeSecret(const CXSecretBytes& bytes,
                                                 CXBase64Variant variant) const {
    return m_library->base64EncodeSecret(bytes, variant);
}
CXCryptoResult<CXSecretBytes> CountingCrypto::base64DecodeSecret(const CXSecretBytes& text,
                                                                 CXBase64Variant variant) const {
    return m_library->base64DecodeSecret(text, variant);
}

}  // namespace identitytest
