/*
 * Each override looks at its own flag first: when set, the refusal is returned and library() isn't
 * reached; otherwise the call goes on with its arguments unchanged.
 */
#include "lockers/testing/RefusingCrypto.h"

namespace lockerstest {
namespace {

// Without an argument the record carries keyGenerationFailed, which suits both key pair calls; the
// encryption passes its own code.
CXErrorInfo refused(CXIdentityCryptoError error = CXIdentityCryptoError::keyGenerationFailed) {
    return CXErrorInfo(static_cast<std::int32_t>(error), "refused by the test");
}

}  // namespace

CXCryptoResult<CXKeyPair> RefusingCrypto::generateEd25519KeyPair() const {
    if (m_refusals.ed25519KeyPair) {
        return refused();
    }
    return library().generateEd25519KeyPair();
}

CXCryptoResult<CXKeyPair> RefusingCrypto::generateX25519KeyPair() const {
    if (m_refusals.x25519KeyPair) {
        return refused();
    }
    return library().generateX25519KeyPair();
}

CXSecretBytes RefusingCrypto::randomBytes(std::size_t count) const {
    if (m_refusals.randomBytes) {
        // There is no error record here: a caller that asked for 32 bytes must notice the refusal
        // by the size.
        return CXSecretBytes();
    }
    return library().randomBytes(count);
}

CXCryptoResult<RefusingCrypto::Bytes> RefusingCrypto::encryptXChaCha20(
    const CXSecretBytes& key, std::span<const std::uint8_t> plain) const {
    if (m_refusals.xChaCha20Encryption) {
        return refused(CXIdentityCryptoError::encryptionFailed);
    }
    return library().encryptXChaCha20(key, plain);
}

}  // namespace lockerstest
