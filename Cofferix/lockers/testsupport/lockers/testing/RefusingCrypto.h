#pragma once

#include "identity/testing/ForwardingCrypto.h"

namespace lockerstest {

// The core's crypto with chosen calls refused, for the failure paths of key generation: refused
// random bytes come back short, refused key pairs as a keyGenerationFailed record, a refused
// encryption as an encryptionFailed one. Everything else is the library's.
class RefusingCrypto final : public identitytest::ForwardingCrypto {
public:
    struct Refusals {
        bool randomBytes = false;
        bool ed25519KeyPair = false;
        bool x25519KeyPair = false;
        bool xChaCha20Encryption = false;
    };

    explicit RefusingCrypto(Refusals refusals) : m_refusals(refusals) {}

    CXCryptoResult<CXKeyPair> generateEd25519KeyPair() const override;
    CXCryptoResult<CXKeyPair> generateX25519KeyPair() const override;
    CXSecretBytes randomBytes(std::size_t count) const override;
    CXCryptoResult<Bytes> encryptXChaCha20(const CXSecretBytes& key,
                                           std::span<const std::uint8_t> plain) const override;

private:
    Refusals m_refusals;
};

}  // namespace lockerstest
