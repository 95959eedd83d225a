#pragma once

#include <memory>

#include "internal/cryptocore/AEAD.h"
#include "internal/cryptocore/CipherContextPool.h"

namespace cryptfs::stupidgcm {

constexpr size_t KeyLen = 32;
constexpr size_t IVLen = 16;
constexpr size_t TagLen = 16;

// AES-256-GCM with 128-bit nonces through the crypto library's EVP interface: the content
// cipher of every mount. Sealed message: ciphertext, then the 16-byte tag.
// Cipher contexts keyed once are kept for reuse, so a block costs no key expansion; each call
// still works on a context of its own.
class StupidGCM final : public cryptocore::AEAD {
public:
    // A key that is not 32 bytes stops the process. The key is copied.
    StupidGCM(ByteView key, bool forceDecode);
    ~StupidGCM() override;
    // The pools make their contexts from this object's key: it stays where it was made.
    StupidGCM(const StupidGCM&) = delete;
    StupidGCM& operator=(const StupidGCM&) = delete;

    // The platform's own AES-256-GCM (backend 4) with the given nonce length. Its tag mismatch
    // is an error of its own, not the authentication error that a forced decode overrides.
    static std::unique_ptr<cryptocore::AEAD> NewPlatform(ByteView key, size_t nonceLen);

    size_t NonceSize() const override { return m_nonceLen; }
    size_t Overhead() const override { return TagLen; }
    void SealTo(std::span<uint8_t> out, ByteView nonce, ByteView plaintext,
                ByteView ad) const override;
    Error OpenTo(std::span<uint8_t> out, ByteView nonce, ByteView sealed,
                 ByteView ad) const override;
    void Wipe() override;

    // Length of the key copy: 32, or 0 once wiped.
    size_t KeySize() const { return m_key.size(); }

private:
    StupidGCM(ByteView key, bool forceDecode, size_t nonceLen, bool platform);
    bool keepsBytesOnAuthFailure() const override { return m_forceDecode; }

    SecretBytes m_key;
    bool m_forceDecode;
    size_t m_nonceLen;
    bool m_platform;
    mutable cryptocore::CipherContextPool m_encPool;
    mutable cryptocore::CipherContextPool m_decPool;
};

}  // namespace cryptfs::stupidgcm
