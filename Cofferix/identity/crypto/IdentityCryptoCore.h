/*
 * Puts the crypto primitives behind one abstract, const interface, so the code above it can run
 * against the real library or a test double. Calls that can fail return their outcome in a
 * CXCryptoResult, which the caller has to check before taking the value. Private keys and opened
 * plaintext travel as CXSecretBytes, while public keys, signatures and ciphertext are plain byte
 * vectors. Two checks have default bodies; a double must supply every other operation itself.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cxinterface/CXIdentityCrypto.h"

namespace cofferix {

// The core's exported crypto as the toolbox calls it: one seam, so tests can count or refuse
// calls. Every member has the contract of the CXIdentityCrypto call of the same name.
class IdentityCryptoCore {
public:
    using Bytes = std::vector<std::uint8_t>;
    virtual ~IdentityCryptoCore() = default;

    // The same password gives the same key again only with the same salt and cost, so both must be
    // kept for as long as the key is needed.
    virtual CXCryptoResult<CXSecretBytes> derivePasswordKey(const CXSecretBytes& password,
                                                            std::span<const std::uint8_t> salt,
                                                            CXArgon2Cost cost) const = 0;
    virtual CXCryptoResult<Bytes> encryptXChaCha20(const CXSecretBytes& key,
                                                   std::span<const std::uint8_t> plain) const = 0;
    virtual CXCryptoResult<CXSecretBytes> decryptXChaCha20(
        const CXSecretBytes& key, std::span<const std::uint8_t> message) const = 0;
    // No sender key is involved, so a box that opens says nothing about who sealed it. Callers
    // that care about the origin need a separate signature, as IdentityItemFactory adds.
    virtual CXCryptoResult<Bytes> sealBox(std::span<const std::uint8_t> recipientPublicKey,
                                          std::span<const std::uint8_t> message) const = 0;
    virtual CXCryptoResult<CXSecretBytes> openSealedBox(
        std::span<const std::uint8_t> box, std::span<const std::uint8_t> recipientPublicKey,
        const CXSecretBytes& recipientSecretKey) const = 0;
    // Unlike openSealedBox, this needs the sender's public key and the nonce, which the caller has
    // to obtain alongside the box.
    virtual CXCryptoResult<CXSecretBytes> openBox(
        std::span<const std::uint8_t> box, std::span<const std::uint8_t> nonce,
        std::span<const std::uint8_t> senderPublicKey,
        const CXSecretBytes& recipientSecretKey) const = 0;
    virtual CXCryptoResult<CXKeyPair> generateEd25519KeyPair() const = 0;
    virtual CXCryptoResult<CXKeyPair> generateX25519KeyPair() const = 0;
    // Ed25519 keys sign and X25519 keys open boxes; the two conversions let one signing pair serve
    // for both.
    virtual CXCryptoResult<Bytes> convertEd25519PublicKeyToX25519(
        std::span<const std::uint8_t> publicKey) const = 0;
    virtual CXCryptoResult<CXSecretBytes> convertEd25519SecretKeyToX25519(
        const CXSecretBytes& secretKey) const = 0;
    virtual CXCryptoResult<Bytes> signText(const CXSecretBytes& secretKey,
                                           std::string_view text) const = 0;
    virtual CXSecretBytes randomBytes(std::size_t count) const = 0;
    // Checks only; the core's own answers unless a double overrides them.
    virtual bool verifyText(std::span<const std::uint8_t> publicKey, std::string_view text,
                            std::span<const std::uint8_t> signature) const;
    virtual bool isConsistentEd25519KeyPair(std::span<const std::uint8_t> publicKey,
                                            const CXSecretBytes& secretKey) const;
    virtual std::string base64Encode(std::span<const std::uint8_t> bytes,
                                     CXBase64Variant variant) const = 0;
    // The caller names the alphabet. One that cannot know it tries the second after the first
    // fails, as IdentityItemFactory::materialOfJson does.
    virtual CXCryptoResult<Bytes> base64Decode(std::string_view text,
                                               CXBase64Variant variant) const = 0;
    // The encoded text of a key is as secret as the key, so this pair keeps it in CXSecretBytes
    // rather than in a std::string.
    virtual CXSecretBytes base64EncodeSecret(const CXSecretBytes& bytes,
                                             CXBase64Variant variant) const = 0;
    virtual CXCryptoResult<CXSecretBytes> base64DecodeSecret(const CXSecretBytes& text,
                                                             CXBase64Variant variant) const = 0;

    // The core library itself.
    static std::shared_ptr<const IdentityCryptoCore> library();
};

}  // namespace cofferix
