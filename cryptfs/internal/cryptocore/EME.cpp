#include "internal/cryptocore/EME.h"

#include <openssl/evp.h>

#include <cstring>

#include "internal/cryptocore/KeyMemory.h"
#include "internal/tlog/Log.h"

namespace cryptfs::cryptocore {

namespace {

using Block = uint8_t[EME::BlockSize];

// Multiplication by x in GF(2^128), blocks read little-endian.
void multByTwo(uint8_t* out, const uint8_t* in) {
    const uint8_t carry = in[15] >> 7;
    for (int j = 15; j > 0; j--) {
        out[j] = static_cast<uint8_t>((in[j] << 1) | (in[j - 1] >> 7));
    }
    out[0] = static_cast<uint8_t>(in[0] << 1);
    if (carry != 0) {
        out[0] ^= 0x87;
    }
}

void xorBlock(uint8_t* out, const uint8_t* a, const uint8_t* b) {
    for (size_t i = 0; i < EME::BlockSize; i++) {
        out[i] = a[i] ^ b[i];
    }
}

// AES-256 in ECB over whole blocks, one direction, with its own key schedule.
class Ecb {
public:
    Ecb(ByteView key, bool encrypt) {
        KeyMemoryScope keyMemory;
        m_ctx = EVP_CIPHER_CTX_new();
        if (m_ctx == nullptr ||
            EVP_CipherInit_ex(m_ctx, EVP_aes_256_ecb(), nullptr, key.data(), nullptr,
                              encrypt ? 1 : 0) != 1 ||
            EVP_CIPHER_CTX_set_padding(m_ctx, 0) != 1) {
            tlog::Fatal("EME: AES set-up failed");
        }
    }
    ~Ecb() { EVP_CIPHER_CTX_free(m_ctx); }
    Ecb(const Ecb&) = delete;
    Ecb& operator=(const Ecb&) = delete;

    void Run(uint8_t* out, const uint8_t* in, size_t len) {
        int n = 0;
        if (EVP_CipherUpdate(m_ctx, out, &n, in, static_cast<int>(len)) != 1 ||
            n != static_cast<int>(len)) {
            tlog::Fatal("EME: AES failed");
        }
    }

private:
    EVP_CIPHER_CTX* m_ctx = nullptr;
};

}  // namespace

EME::EME(ByteView key) : m_key(key), m_L(BlockSize) {
    if (key.size() != 32) {
        tlog::Fatal("EME: key of {} bytes, want 32", key.size());
    }
    Block zero{};
    Block l{};
    Ecb(m_key.view(), true).Run(l, zero, BlockSize);
    multByTwo(m_L.data(), l);
    Memzero(l);
}

Bytes EME::transform(ByteView tweak, ByteView data, bool encrypt) const {
    if (tweak.size() != BlockSize) {
        tlog::Fatal("EME: tweak of {} bytes, want 16", tweak.size());
    }
    if (data.empty() || data.size() % BlockSize != 0 || data.size() > MaxBlocks * BlockSize) {
        tlog::Fatal("EME: data of {} bytes is not 1 to 128 whole blocks", data.size());
    }
    const size_t m = data.size() / BlockSize;
    Ecb aes(m_key.view(), encrypt);

    // Masks 2^(i-1) * L, one per block.
    Bytes masks(data.size());
    std::memcpy(masks.data(), m_L.data(), BlockSize);
    for (size_t i = 1; i < m; i++) {
        multByTwo(&masks[i * BlockSize], &masks[(i - 1) * BlockSize]);
    }

    Bytes buf(data.size());
    for (size_t i = 0; i < m; i++) {
        xorBlock(&buf[i * BlockSize], &data[i * BlockSize], &masks[i * BlockSize]);
    }
    aes.Run(buf.data(), buf.data(), buf.size());  // buf holds PPP

    Block mp;
    std::memcpy(mp, tweak.data(), BlockSize);
    for (size_t i = 0; i < m; i++) {
        xorBlock(mp, mp, &buf[i * BlockSize]);
    }
    Block mc;
    aes.Run(mc, mp, BlockSize);
    Block mask;
    xorBlock(mask, mp, mc);  // M

    Block sc{};
    for (size_t i = 1; i < m; i++) {
        multByTwo(mask, mask);
        uint8_t* ccc = &buf[i * BlockSize];
        xorBlock(ccc, ccc, mask);
        xorBlock(sc, sc, ccc);
    }
    xorBlock(&buf[0], mc, sc);
    xorBlock(&buf[0], &buf[0], tweak.data());
    aes.Run(buf.data(), buf.data(), buf.size());  // buf holds CC
    for (size_t i = 0; i < m; i++) {
        xorBlock(&buf[i * BlockSize], &buf[i * BlockSize], &masks[i * BlockSize]);
    }
    return buf;
}

}  // namespace cryptfs::cryptocore
