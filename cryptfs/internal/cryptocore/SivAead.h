#pragma once

#include <memory>
#include <vector>

#include "internal/cryptocore/AEAD.h"

namespace cryptfs::siv_aead {

constexpr size_t KeyLen = 64;

// AES-SIV (AES-256-CMAC and AES-256-CTR from the two key halves) in its nonce-based use:
// the associated-data vector is the associated data, then the nonce. Sealed message: the
// 16-byte synthetic IV, then the ciphertext.
class sivAead final : public cryptocore::AEAD {
public:
    // A key that is not 64 bytes stops the process. The key is copied.
    explicit sivAead(ByteView key);

    size_t NonceSize() const override { return 16; }
    size_t Overhead() const override { return 16; }
    void SealTo(std::span<uint8_t> out, ByteView nonce, ByteView plaintext,
                ByteView ad) const override;
    Error OpenTo(std::span<uint8_t> out, ByteView nonce, ByteView sealed,
                 ByteView ad) const override;
    void Wipe() override { m_key.Wipe(); }

private:
    SecretBytes m_key;
};

// AES-SIV over an associated-data vector, for keys of 32, 48 or 64 bytes. Output of Seal:
// synthetic IV, then ciphertext.
Bytes SivSeal(ByteView key, const std::vector<ByteView>& ads, ByteView plaintext);
// The plaintext, or the authentication error.
Result<Bytes> SivOpen(ByteView key, const std::vector<ByteView>& ads, ByteView sealed);

}  // namespace cryptfs::siv_aead
