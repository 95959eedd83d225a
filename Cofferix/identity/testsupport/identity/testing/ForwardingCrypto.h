/*
 * Base for crypto test doubles that need to write out only the calls they change. Each object
 * takes a shared pointer to the library's core when it is built and keeps it for life. The virtual
 * forward() is the one switch for a whole group of operations, while the non-virtual library()
 * stays fixed, so a double can redirect the first and still reach the real core through the
 * second.
 */
#pragma once

#include <memory>

#include "identity/crypto/IdentityCryptoCore.h"

namespace identitytest {

// The library's crypto behind every call, for test doubles that change a few: a double overrides
// those calls, or `forward()`, through which every call but Base64 coding goes.
class ForwardingCrypto : public cofferix::IdentityCryptoCore {
public:
    CXCryptoResult<CXSecretBytes> derivePasswordKey(const CXSecretBytes& password,
                                                    std::span<const std::uint8_t> salt,
                                                    CXArgon2Cost cost) const override;
    CXCryptoResult<Bytes> encryptXChaCha20(const CXSecretBytes& key,
                                           std::span<const std::uint8_t> plain) const override;
    CXCryptoResult<CXSecretBytes> decryptXChaCha20(
        const CXSecretBytes& key, std::span<const std::uint8_t> message) const override;
    CXCryptoResult<Bytes> sealBox(std::span<const std::uint8_t> recipientPublicKey,
                                  std::span<const std::uint8_t> message) const override;
    CXCryptoResult<CXSecretBytes> openSealedBox(
        std::span<const std::uint8_t> box, std::span<const std::uint8_t> recipientPublicKey,
        const CXSecretBytes& recipientSecretKey) const override;
    CXCryptoResult<CXSecretBytes> openBox(std::span<const std::uint8_t> box,
                                          std::span<const std::uint8_t> nonce,
                                          std::span<const std::uint8_t> senderPublicKey,
                                          const CXSecretBytes& recipientSecretKey) const override;
    CXCryptoResult<CXKeyPair> generateEd25519KeyPair() const override;
    CXCryptoResult<CXKeyPair> generateX25519KeyPair() const override;
    CXCryptoResult<Bytes> convertEd25519PublicKeyToX25519(
        std::span<const std::uint8_t> publicKey) const override;
    CXCryptoResult<CXSecretBytes> convertEd25519SecretKeyToX25519(
        const CXSecretBytes& secretKey) const override;
    CXCryptoResult<Bytes> signText(const CXSecretBytes& secretKey,
                                   std::string_view text) const override;
    // Overriding this changes just the draws asked of the double itself. Keys and nonces that the
    // library draws within its own operations are not affected.
    CXSecretBytes randomBytes(std::size_t count) const override;
    // The four Base64 methods from here on use library(), so an override of forward() leaves them
    // working.
    std::string base64Encode(std::span<const std::uint8_t> bytes,
                             CXBase64Variant variant) const override;
    CXCryptoResult<Bytes> base64Decode(std::string_view text,
                                       CXBase64Variant variant) const override;
    CXSecretBytes base64EncodeSecret(const CXSecretBytes& bytes,
                                     CXBase64Variant variant) const override;
    CXCryptoResult<CXSecretBytes> base64DecodeSecret(const CXSecretBytes& text,
                                                     CXBase64Variant variant) const override;

protected:
    // An override must not return the double itself: each forwarding method would then call itself
    // without end. It returns a reference, so the object behind it has to outlive the forwarded
    // call.
    virtual const IdentityCryptoCore& forward() const { return *m_library; }
    // Not virtual, so an override of forward() can fall back on it for the calls it wants to let
    // through.
    const IdentityCryptoCore& library() const { return *m_library; }

private:
    // Set by a default initializer, so doubles need no constructor for it; shared ownership keeps
    // the core alive as long as the double.
    std::shared_ptr<const IdentityCryptoCore> m_library = IdentityCryptoCore::library();
};

}  // namespace identitytest
