/*
 * Enciphers 1 to 128 blocks as one unit, so that each output block depends on the whole input and
 * on the tweak. transform masks the blocks and runs AES over them, mixes them through a single
 * extra AES call, then runs AES and applies the masks again. The same steps decrypt when AES runs
 * in its inverse direction, but the masks come from the encrypting direction in both cases.
 */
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
    // Read before the loop because out may be the same array as in; the loop runs downwards for
    // the same reason, reading in[j - 1] before it is overwritten.
    const uint8_t carry = in[15] >> 7;
    for (int j = 15; j > 0; j--) {
        out[j] = static_cast<uint8_t>((in[j] << 1) | (in[j - 1] >> 7));
    }
    out[0] = static_cast<uint8_t>(in[0] << 1);
    if (carry != 0) {
        // The bit shifted out stands for x^128, which reduces to x^7 + x^2 + x + 1, or 0x87: a
        // block with just 0x80 in byte 15 becomes one with just 0x87 in byte 0.
        out[0] ^= 0x87;
    }
}

void xorBlock(uint8_t* out, const uint8_t* a, const uint8_t* b) {
    for (size_t i = 0; i < EME::BlockSize; i++) {
        out[i] = a[i] ^ b[i];
    }
}

// AES-256 in ECB without padding, keyed for one direction.
EVP_CIPHER_CTX* newEcbContext(const SecretBytes& key, bool encrypt) {
    KeyMemoryScope keyMemory;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // With padding left on, a decrypting context would hold back the last block and the length
    // check in Run would fail.
    if (ctx == nullptr ||
        EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) !=
            1 ||
        EVP_CIPHER_CTX_set_padding(ctx, 0) != 1) {
        tlog::Fatal("EME: AES set-up failed");
    }
    return ctx;
}

// Whole blocks through a context of the pool, which gets it back.
class Ecb {
public:
    explicit Ecb(CipherContextPool& pool) : m_pool(pool), m_ctx(pool.Take()) {}
    ~Ecb() { m_pool.Give(m_ctx); }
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
    CipherContextPool& m_pool;
    EVP_CIPHER_CTX* m_ctx;
};

}  // namespace

// The pools key their contexts from m_key through the captured this; m_key is declared before
// them, so it is built first and destroyed last.
EME::EME(ByteView key)
    : m_key(key),
      m_L(BlockSize),
      m_encPool([this] { return newEcbContext(m_key, true); }),
      m_decPool([this] { return newEcbContext(m_key, false); }) {
    if (key.size() != 32) {
        tlog::Fatal("EME: key of {} bytes, want 32", key.size());
    }
    Block zero{};
    Block l{};
    Ecb(m_encPool).Run(l, zero, BlockSize);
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
    Ecb aes(encrypt ? m_encPool : m_decPool);

    // Masks 2^(i-1) * L, one per block.
    Bytes masks(data.size());
    std::memcpy(masks.data(), m_L.data(), BlockSize);
    // For three blocks the masks are m_L, 2 * m_L and 4 * m_L.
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
    // mp ends up as the tweak XORed with every block of buf, which is how a change in one block
    // reaches all the others.
    for (size_t i = 0; i < m; i++) {
        xorBlock(mp, mp, &buf[i * BlockSize]);
    }
    Block mc;
    aes.Run(mc, mp, BlockSize);
    Block mask;
    xorBlock(mask, mp, mc);  // M

    Block sc{};
    // Block i is XORed with 2^i * M. Block 0 is left out because it is computed afterwards from
    // the sum of the others.
    for (size_t i = 1; i < m; i++) {
        multByTwo(mask, mask);
        uint8_t* ccc = &buf[i * BlockSize];
        xorBlock(ccc, ccc, mask);
        xorBlock(sc, sc, ccc);
    }
    // Makes the XOR of all blocks and the tweak equal mc, so the inverse direction finds mc where
    // this one found mp. With a single block sc stays zero and the result is mc ^ tweak.
    xorBlock(&buf[0], mc, sc);
    xorBlock(&buf[0], &buf[0], tweak.data());
    aes.Run(buf.data(), buf.data(), buf.size());  // buf holds CC
    for (size_t i = 0; i < m; i++) {
        xorBlock(&buf[i * BlockSize], &buf[i * BlockSize], &masks[i * BlockSize]);
    }
    return buf;
}

}  // namespace cryptfs::cryptocore
