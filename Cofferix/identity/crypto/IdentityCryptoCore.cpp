/*
 * Connects the IdentityCryptoCore interface to the static functions of CXIdentityCrypto. Callers
 * get the one shared instance from library() and work through the interface, so another
 * implementation can take its place. The overrides forward their arguments unchanged and return
 * results as they come; turning failures into exceptions is left to CryptoToolbox. Verification
 * and the key-pair check sit on the base class instead of in the forwarding class.
 */
#include "identity/crypto/IdentityCryptoCore.h"

namespace cofferix {
namespace {

// Holds no state, which is what lets one const instance serve every caller.
class LibraryCrypto final : public IdentityCryptoCore {
public:
    // The cost comes in with each call because nothing is stored here; CryptoToolbox passes the
    // one it was built with.
    CXCryptoResult<CXSecretBytes> derivePasswordKey(const CXSecretBytes& password,
                                                    std::span<const std::uint8_t> salt,
                                                    CXArgon2Cost cost) const override {
        return CXIdentityCrypto::derivePasswordKey(password, salt, cost);
    }
    // No nonce is asked for, because the returned message carries it. That is why decryptXChaCha20
    // manages with the key and the message alone.
    CXCryptoResult<Bytes> encryptXChaCha20(const CXSecretBytes& key,
                                           std::span<const std::uint8_t> plain) const override {
        return CXIdentityCrypto::encryptXChaCha20(key, plain);
    }
    CXCryptoResult<CXSecretBytes> decryptXChaCha20(
        const CXSecretBytes& key, std::span<const std::uint8_t> message) const override {
        return CXIdentityCrypto::decryptXChaCha20(key, message);
    }
    // Only the recipient's public key is needed, so the box does not say who sealed it.
    CXCryptoResult<Bytes> sealBox(std::span<const std::uint8_t> recipientPublicKey,
                                  std::span<const std::uint8_t> message) const override {
        return CXIdentityCrypto::sealBox(recipientPublicKey, message);
    }
    CXCryptoResult<CXSecretBytes> openSealedBox(
        std::span<const std::uint8_t> box, std::span<const std::uint8_t> recipientPublicKey,
        const CXSecretBytes& recipientSecretKey) const override {
        return CXIdentityCrypto::openSealedBox(box, recipientPublicKey, recipientSecretKey);
    }
    // Box, nonce and sender key all have the same type, so the compiler does not notice two of
    // them swapped. Keep this order in the call below.
    CXCryptoResult<CXSecretBytes> openBox(std::span<const std::uint8_t> box,
                                          std::span<const std::uint8_t> nonce,
                                          std::span<const std::uint8_t> senderPublicKey,
                                          const CXSecretBytes& recipientSecretKey) const override {
        return CXIdentityCrypto::openBox(box, nonce, senderPublicKey, recipientSecretKey);
    }
    CXCryptoResult<CXKeyPair> generateEd25519KeyPair() const override {
        return CXIdentityCrypto::generateEd25519KeyPair();
    }
    CXCryptoResult<CXKeyPair> generateX25519KeyPair() const override {
        return CXIdentityCrypto::generateX25519KeyPair();
    }
    CXCryptoResult<Bytes> convertEd25519PublicKeyToX25519(
        std::span<const std::uint8_t> publicKey) const override {
        return CXIdentityCrypto::convertEd25519PublicKeyToX25519(publicKey);
    }
    CXCryptoResult<CXSecretBytes> convertEd25519SecretKeyToX25519(
        const CXSecretBytes& secretKey) const override {
        return CXIdentityCrypto::convertEd25519SecretKeyToX25519(secretKey);
    }
    CXCryptoResult<Bytes> signText(const CXSecretBytes& secretKey,
                                   std::string_view text) const override {
        return CXIdentityCrypto::signText(secretKey, text);
    }
    // Returns bare bytes and no result object, so a caller that wants to detect a failure has to
    // compare the size with the count.
    CXSecretBytes randomBytes(std::size_t count) const override {
        return CXIdentityCrypto::randomBytes(count);
    }
    std::string base64Encode(std::span<const std::uint8_t> bytes,
                             CXBase64Variant variant) const override {
        return CXIdentityCrypto::base64Encode(bytes, variant);
    }
    // Tries the given alphabet only. The second attempt in the other one belongs to CryptoToolbox.
    CXCryptoResult<Bytes> base64Decode(std::string_view text,
                                       CXBase64Variant variant) const override {
        return CXIdentityCrypto::base64Decode(text, variant);
    }
    // Both sides are CXSecretBytes, because the Base64 text of a key reveals as much as the key.
    // The plain base64Encode returns an ordinary string and suits public data only.
    CXSecretBytes base64EncodeSecret(const CXSecretBytes& bytes,
                                     CXBase64Variant variant) const override {
        return CXIdentityCrypto::base64EncodeSecret(bytes, variant);
    }
    CXCryptoResult<CXSecretBytes> base64DecodeSecret(const CXSecretBytes& text,
                                                     CXBase64Variant variant) const override {
        return CXIdentityCrypto::base64DecodeSecret(text, variant);
    }
};

}  // namespace

// Defined on the base class, so an implementation that replaces the other operations still
// verifies real signatures without code of its own. The answer is a plain bool, with no reason
// given for a refusal.
bool IdentityCryptoCore::verifyText(std::span<const std::uint8_t> publicKey, std::string_view text,
                                    std::span<const std::uint8_t> signature) const {
    return CXIdentityCrypto::verifyText(publicKey, text, signature);
}

bool IdentityCryptoCore::isConsistentEd25519KeyPair(std::span<const std::uint8_t> publicKey,
                                                    const CXSecretBytes& secretKey) const {
    return CXIdentityCrypto::isConsistentEd25519KeyPair(publicKey, secretKey);
}

std::shared_ptr<const IdentityCryptoCore> IdentityCryptoCore::library() {
    // Built on the first call, and the language guarantees that this happens once even with
    // several threads. The static keeps its own reference, so the object stays alive after callers
    // drop theirs.
    static const auto core = std::make_shared<const LibraryCrypto>();
    return core;
}

}  // namespace cofferix
