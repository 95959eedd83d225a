/*
 * Hands each crypto operation to another core with its arguments and result unchanged. Derivation,
 * encryption, boxes, key generation, conversion, signing and random bytes go to whatever forward()
 * returns; the four Base64 methods go to library(). A double that redirects forward(), for
 * instance to a core that fails, therefore still encodes and decodes text as usual.
 */
#include "identity/testing/ForwardingCrypto.h"

namespace identitytest {

CXCryptoResult<CXSecretBytes> ForwardingCrypto::derivePasswordKey(
    const CXSecretBytes& password, std::span<const std::uint8_t> salt, CXArgon2Cost cost) const {
    // forward() is virtual and asked anew on each call, so a double may change its answer in the
    // middle of a test.
    return forward().derivePasswordKey(password, salt, cost);
}
CXCryptoResult<ForwardingCrypto::Bytes> ForwardingCrypto::encryptXChaCha20(
    const CXSecretBytes& key, std::span<const std::uint8_t> plain) const {
    // The whole operation runs on the other core. Whatever that core calls on itself meanwhile,
    // such as its own randomBytes, does not come back to an override in the double.
    return forward().encryptXChaCha20(key, plain);
}
CXCryptoResult<CXSecretBytes> ForwardingCrypto::decryptXChaCha20(
    const CXSecretBytes& key, std::span<const std::uint8_t> message) const {
    return forward().decryptXChaCha20(key, message);
}
CXCryptoResult<ForwardingCrypto::Bytes> ForwardingCrypto::sealBox(
    std::span<const std::uint8_t> recipientPublicKey, std::span<const std::uint8_t> message) const {
    return forward().sealBox(recipientPublicKey, message);
}
CXCryptoResult<CXSecretBytes> ForwardingCrypto::openSealedBox(
    std::span<const std::uint8_t> box, std::span<const std::uint8_t> recipientPublicKey,
    const CXSecretBytes& recipientSecretKey) const {
    // Takes both halves of the recipient's key pair and no nonce, whereas openBox below needs the
    // nonce and the sender's public key from the caller.
    return forward().openSealedBox(box, recipientPublicKey, recipientSecretKey);
}
CXCryptoResult<CXSecretBytes> ForwardingCrypto::openBox(
    std::span<const std::uint8_t> box, std::span<const std::uint8_t> nonce,
    std::span<const std::uint8_t> senderPublicKey, const CXSecretBytes& recipientSecretKey) const {
    return forward().openBox(box, nonce, senderPublicKey, recipientSecretKey);
}
CXCryptoResult<CXKeyPair> ForwardingCrypto::generateEd25519KeyPair() const {
    return forward().generateEd25519KeyPair();
}
CXCryptoResult<CXKeyPair> ForwardingCrypto::generateX25519KeyPair() const {
    return forward().generateX25519KeyPair();
}
CXCryptoResult<ForwardingCrypto::Bytes> ForwardingCrypto::convertEd25519PublicKeyToX25519(
    std::span<const std::uint8_t> publicKey) const {
    return forward().convertEd25519PublicKeyToX25519(publicKey);
}
CXCryptoResult<CXSecretBytes> ForwardingCrypto::convertEd25519SecretKeyToX25519(
    const CXSecretBytes& secretKey) const {
    return forward().convertEd25519SecretKeyToX25519(secretKey);
}
CXCryptoResult<ForwardingCrypto::Bytes> ForwardingCrypto::signText(const CXSecretBytes& secretKey,
                                                                   std::string_view text) const {
    return forward().signText(secretKey, text);
}
CXSecretBytes ForwardingCrypto::randomBytes(std::size_t count) const {
    // Returns the bytes directly and not as a CXCryptoResult, so a double has no error value to
    // give here; it can only alter the bytes or count the draws.
    return forward().randomBytes(count);
}
std::string ForwardingCrypto::base64Encode(std::span<const std::uint8_t> bytes,
                                           CXBase64Variant variant) const {
    // Bypasses forward(), as do the three methods below; to change Base64 coding a double has to
    // override these methods themselves.
    return library().base64Encode(bytes, variant);
}
CXCryptoResult<ForwardingCrypto::Bytes> ForwardingCrypto::base64Decode(
    std::string_view text, CXBase64Variant variant) const {
    return library().base64Decode(text, variant);
}
CXSecretBytes ForwardingCrypto::base64EncodeSecret(const CXSecretBytes& bytes,
                                                   CXBase64Variant variant) const {
    // The encoded text stays in CXSecretBytes and never passes through a std::string here.
    return library().base64EncodeSecret(bytes, variant);
}
CXCryptoResult<CXSecretBytes> ForwardingCrypto::base64DecodeSecret(const CXSecretBytes& text,
                                                                   CXBase64Variant variant) const {
    return library().base64DecodeSecret(text, variant);
}

}  // namespace identitytest
