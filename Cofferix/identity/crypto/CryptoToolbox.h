#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cxinterface/CXIdentityCrypto.h"
#include "identity/crypto/IdentityCryptoCore.h"

namespace cofferix {

// The application's cryptography over the core's exported crypto, on bytes and Base64 texts.
// Every failure throws a CommonError; a decoded text that fails in the alphabet a function
// starts with is decoded once more in the other one. Key material comes in and goes out as
// CXSecretBytes (Base64 texts of keys too). Lengths are checked before anything is read.
// Stateless apart from its collaborators; safe from any thread.
class CryptoToolbox {
public:
    using Bytes = std::vector<std::uint8_t>;

    // `cost` is the Argon2id cost of every derivation; the stored keys' cost is the only one the
    // program uses. Tests pass a cheap one.
    explicit CryptoToolbox(
        std::shared_ptr<const IdentityCryptoCore> core = IdentityCryptoCore::library(),
        CXArgon2Cost cost = CXArgon2Cost::moderate());

    CXArgon2Cost cost() const { return m_cost; }
    const IdentityCryptoCore& core() const { return *m_core; }

    // 32 bytes in and out; convertPublicKeyFailed.
    Bytes convertEd25519PublicKeyToCurve25519(std::span<const std::uint8_t> publicKey) const;
    // 64 bytes in, 32 out; convertPrivateKeyFailed.
    CXSecretBytes convertEd25519SecretKeyToCurve25519(const CXSecretBytes& secretKey) const;
    // The 64-byte signature of the standard Base64 text of `message`, never of its bytes.
    // convertToBinFailed, signSignatureFailed.
    Bytes signBase64OfMessage(std::span<const std::uint8_t> message,
                              const CXSecretBytes& secretKey) const;
    // Whether `signature` is the Ed25519 signature of `publicKey` over the Base64 text as given.
    // Keys and signatures of the wrong size are false; never throws.
    bool verifyBase64Signature(std::string_view base64Text, std::span<const std::uint8_t> signature,
                               std::span<const std::uint8_t> publicKey) const;
    // Whether the 64-byte secret key's seed yields `publicKey`; never throws.
    bool isSigningKeyPair(std::span<const std::uint8_t> publicKey,
                          const CXSecretBytes& secretKey) const;
    // The message sealed to the X25519 form of an Ed25519 public key. convertPublicKeyFailed,
    // failedToSealMessage.
    Bytes sealToSigningKey(std::span<const std::uint8_t> publicKey,
                           std::span<const std::uint8_t> message) const;
    // Opens a sealed box (Base64) with an Ed25519 pair. convertPublicKeyFailed,
    // convertPrivateKeyFailed, convertToBinFailed, failedToDecryptMessage.
    CXSecretBytes openSealedBoxWithSigningKeys(std::string_view sealedBox,
                                               const CXSecretBytes& secretKey,
                                               std::span<const std::uint8_t> publicKey) const;
    // Legacy key material: X25519 keys, the plaintext as Base64 text in `variant`.
    // convertToBinFailed, decryptBlobFailed.
    CXSecretBytes openSealedBoxBase64(std::string_view sealedBox,
                                      std::string_view recipientPublicKey,
                                      const CXSecretBytes& recipientSecretKey,
                                      CXBase64Variant variant) const;
    CXSecretBytes openAuthenticatedBoxBase64(std::string_view ciphertext,
                                             std::string_view senderPublicKey,
                                             const CXSecretBytes& recipientSecretKey,
                                             std::string_view nonce, CXBase64Variant variant) const;
    // Standard Base64 text of `count` random bytes.
    CXSecretBytes randomBytesBase64(std::size_t count) const;
    // generatingKeyPairFailed.
    CXKeyPair generateSigningKeyPair() const;
    CXKeyPair generateBoxKeyPair() const;
    // The 32-byte Argon2id key of the password's UTF-8 bytes and a 16-byte salt, as Base64 text
    // in `variant`. convertToBinFailed, derivePasswordFailed.
    CXSecretBytes derivePasswordKey(const CXSecretBytes& password, std::string_view salt,
                                    CXBase64Variant variant) const;
    // nonce, ciphertext and tag as standard Base64. convertToBinFailed, encryptKeyFailed.
    std::string encryptXChaCha20Base64(std::span<const std::uint8_t> message,
                                       const CXSecretBytes& key) const;
    // convertToBinFailed, decryptKeyFailed (wrong key, changed byte, fewer than 40 bytes).
    CXSecretBytes decryptXChaCha20Base64(std::string_view ciphertext, const CXSecretBytes& key,
                                         CXBase64Variant variant) const;
    // derivePasswordKey (standard), then encryptXChaCha20Base64.
    std::string encryptBytesWithPassword(std::span<const std::uint8_t> bytes,
                                         const CXSecretBytes& password,
                                         std::string_view salt) const;

    // Decodes in `first`, then in the other alphabet; none when neither reads the text.
    std::optional<Bytes> decodeBase64(std::string_view text, CXBase64Variant first) const;
    // Standard Base64: encoding cannot fail, so no second alphabet is tried.
    std::string encodeBase64(std::span<const std::uint8_t> bytes) const;

    // decodeBase64, or convertToBinFailed when neither alphabet reads the text.
    Bytes decodeOrThrow(std::string_view text, CXBase64Variant first) const;

private:
    CXSecretBytes decodeKeyText(const CXSecretBytes& text, CXBase64Variant first) const;

    std::shared_ptr<const IdentityCryptoCore> m_core;
    CXArgon2Cost m_cost;
};

}  // namespace cofferix
