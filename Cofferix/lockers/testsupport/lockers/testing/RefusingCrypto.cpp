#include "lockers/testing/RefusingCrypto.h"

namespace lockerstest {
namespace {

CXErrorInfo refused() {
    return CXErrorInfo(static_cast<std::int32_t>(CXIdentityCryptoError::keyGenerationFailed),
                       "refused by the test");
}

}  // namespace

CXCryptoResult<CXSecretBytes> RefusingCrypto::derivePasswordKey(const CXSecretBytes& password,
                                                                std::span<const std::uint8_t> salt,
                                                                CXArgon2Cost cost) const {
    return m_library->derivePasswordKey(password, salt, cost);
}

CXCryptoResult<RefusingCrypto::Bytes> RefusingCrypto::encryptXChaCha20(
    const CXSecretBytes& key, std::span<const std::uint8_t> plain) const {
    return m_library->encryptXChaCha20(key, plain);
}

CXCryptoResult<CXSecretBytes> RefusingCrypto::decryptXChaCha20(
    const CXSecretBytes& key, std::span<const std::uint8_t> message) const {
    return m_library->decryptXChaCha20(key, message);
}

CXCryptoResult<RefusingCrypto::Bytes> RefusingCrypto::sealBox(
    std::span<const std::uint8_t> recipientPublicKey, std::span<const std::uint8_t> message) const {
    return m_library->sealBox(recipientPublicKey, message);
}

CXCryptoResult<CXSecretBytes> RefusingCrypto::openSealedBox(
    std::span<const std::uint8_t> box, std::span<const std::uint8_t> recipientPublicKey,
    const CXSecretBytes& recipientSecretKey) const {
    return m_library->openSealedBox(box, recipientPublicKey, recipientSecretKey);
}

CXCryptoResult<CXSecretBytes> RefusingCrypto::openBox(
    std::span<const std::uint8_t> box, std::span<const std::uint8_t> nonce,
    std::span<const std::uint8_t> senderPublicKey, const CXSecretBytes& recipientSecretKey) const {
    return m_library->openBox(box, nonce, senderPublicKey, recipientSecretKey);
}

CXCryptoResult<CXKeyPair> RefusingCrypto::generateEd25519KeyPair() const {
    if (m_refusals.ed25519KeyPair) {
        return refused();
    }
    return m_library->generateEd25519KeyPair();
}

CXCryptoResult<CXKeyPair> RefusingCrypto::generateX25519KeyPair() const {
    if (m_refusals.x25519KeyPair) {
        return refused();
    }
    return m_library->generateX25519KeyPair();
}

CXCryptoResult<RefusingCrypto::Bytes> RefusingCrypto::convertEd25519PublicKeyToX25519(
    std::span<const std::uint8_t> publicKey) const {
    return m_library->convertEd25519PublicKeyToX25519(publicKey);
}

CXCryptoResult<CXSecretBytes> RefusingCrypto::convertEd25519SecretKeyToX25519(
    const CXSecretBytes& secretKey) const {
    return m_library->convertEd25519SecretKeyToX25519(secretKey);
}

CXCryptoResult<RefusingCrypto::Bytes> RefusingCrypto::signText(const CXSecretBytes& secretKey,
                                                               std::string_view text) const {
    return m_library->signText(secretKey, text);
}

CXSecretBytes RefusingCrypto::randomBytes(std::size_t count) const {
    if (m_refusals.randomBytes) {
        return CXSecretBytes();
    }
    return m_library->randomBytes(count);
}

std::string RefusingCrypto::base64Encode(std::span<const std::uint8_t> bytes,
                                         CXBase64Variant variant) const {
    return m_library->base64Encode(bytes, variant);
}

CXCryptoResult<RefusingCrypto::Bytes> RefusingCrypto::base64Decode(std::string_view text,
                                                                   CXBase64Variant variant) const {
    return m_library->base64Decode(text, variant);
}

CXSecretBytes RefusingCrypto::base64EncodeSecret(const CXSecretBytes& bytes,
                                                 CXBase64Variant variant) const {
    return m_library->base64EncodeSecret(bytes, variant);
}

CXCryptoResult<CXSecretBytes> RefusingCrypto::base64DecodeSecret(const CXSecretBytes& text,
                                                                 CXBase64Variant variant) const {
    return m_library->base64DecodeSecret(text, variant);
}

}  // namespace lockerstest
