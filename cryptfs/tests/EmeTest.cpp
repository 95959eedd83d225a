/*
 * Checks the EME wide-block cipher against ReferenceEme, an independent and deliberately simple
 * implementation. Random keys, tweaks and plaintexts go through both, in both directions and at
 * all lengths from one block to the maximum, then from several threads sharing one EME object.
 * Further tests check that a one-bit change spreads over the whole message and that unsupported
 * lengths end the process.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <thread>
#include <vector>

#include "TestUtil.h"
#include "internal/cryptocore/EME.h"
#include "internal/cryptocore/Random.h"

namespace cryptfs::cryptocore {
namespace {

using u128 = unsigned __int128;

// A slow second EME, written from the mode's definition: one AES call per block, and every
// mask 2^(i-1)·L computed on its own by a full GF(2^128) multiplication (blocks read
// little-endian, modulus x^128 + x^7 + x^2 + x + 1).
class ReferenceEme {
public:
    explicit ReferenceEme(ByteView key) : m_key(key.begin(), key.end()) {
        // L is the encrypted zero block times 2 in the field. It uses the encrypting direction
        // even when Run decrypts, because both directions need the same masks.
        m_L = gfMul(load(aes(Bytes(16, 0), true)), 2);
    }

    // Decryption runs the same steps with the inverse block cipher. The first pass over a
    // ciphertext then recovers the ccc values, mp and mc trade places, and their XOR mm stays the
    // same. The input must hold at least one block, as ppp[0] is read unconditionally.
    Bytes Run(ByteView tweak, ByteView p, bool encrypt) const {
        const size_t m = p.size() / 16;
        const u128 t = load(tweak);
        std::vector<u128> ppp(m);
        for (size_t i = 0; i < m; i++) {
            // Counting from zero here, block i is masked with 2^i·L, so block 0 uses L itself.
            ppp[i] = cipher(load(p.subspan(i * 16, 16)) ^ mask(m_L, i), encrypt);
        }
        u128 sp = 0;
        // Block 0 is left out of both sums because it carries the combined value of all the blocks
        // and the tweak. With a single block both sums stay 0 and ccc[0] is mc ^ t.
        for (size_t i = 1; i < m; i++) {
            sp ^= ppp[i];
        }
        const u128 mp = ppp[0] ^ sp ^ t;
        const u128 mc = cipher(mp, encrypt);
        const u128 mm = mp ^ mc;
        std::vector<u128> ccc(m);
        u128 sc = 0;
        for (size_t i = 1; i < m; i++) {
            ccc[i] = ppp[i] ^ mask(mm, i);
            sc ^= ccc[i];
        }
        // Has to follow the loop, since sc must already cover all the other blocks.
        ccc[0] = mc ^ sc ^ t;
        Bytes out;
        for (size_t i = 0; i < m; i++) {
            Bytes c = store(cipher(ccc[i], encrypt) ^ mask(m_L, i));
            out.insert(out.end(), c.begin(), c.end());
        }
        return out;
    }

private:
    static u128 load(ByteView b) {
        u128 v = 0;
        // Starts at byte 15 so that byte 0 ends up least significant: a block of 01 followed by
        // zeros loads as 1. store is the exact inverse.
        for (int i = 15; i >= 0; i--) {
            v = (v << 8) | b[i];
        }
        return v;
    }
    static Bytes store(u128 v) {
        Bytes b(16);
        for (int i = 0; i < 16; i++) {
            b[i] = static_cast<uint8_t>(v >> (8 * i));
        }
        return b;
    }
    // Carry-less product of a and b, reduced.
    static u128 gfMul(u128 a, u128 b) {
        u128 r = 0;
        for (int bit = 0; bit < 128; bit++) {
            if ((b >> bit) & 1) {
                r ^= a;
            }
            // The top bit has to be saved before the shift discards it. It stands for x^128, which
            // reduces to x^7 + x^2 + x + 1, or 0x87; so 2^127 times 2 gives 0x87.
            const bool top = (a >> 127) & 1;
            a <<= 1;
            if (top) {
                a ^= 0x87;
            }
        }
        return r;
    }
    // 2^i · x, with 2^i = x^i as a field element.
    static u128 mask(u128 x, size_t i) {
        // Repeated doubling from 1: i = 3 gives 8, and i = 0 leaves x unchanged.
        u128 power = 1;
        for (size_t k = 0; k < i; k++) {
            power = gfMul(power, 2);
        }
        return gfMul(x, power);
    }
    Bytes aes(ByteView block, bool encrypt) const {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr, m_key.data(), nullptr, encrypt);
        // With padding on, a decrypting update would hold back the last whole block and out would
        // stay zero.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        Bytes out(16);
        int n = 0;
        EVP_CipherUpdate(ctx, out.data(), &n, block.data(), 16);
        EVP_CIPHER_CTX_free(ctx);
        return out;
    }
    u128 cipher(u128 v, bool encrypt) const { return load(aes(store(v), encrypt)); }

    Bytes m_key;
    u128 m_L;
};

TEST(Eme, EveryLengthMatchesReferenceAndInverts) {
    const Bytes key = RandBytes(32);
    EME eme(key);
    ReferenceEme ref(key);
    for (size_t blocks = 1; blocks <= EME::MaxBlocks; blocks++) {
        SCOPED_TRACE(blocks);
        const Bytes tweak = RandBytes(16), plain = RandBytes(blocks * 16);
        const Bytes cipher = eme.Encrypt(tweak, plain);
        ASSERT_EQ(cipher.size(), plain.size());
        // ASSERT stops at the first bad length, which SCOPED_TRACE names in the failure output.
        ASSERT_EQ(cipher, ref.Run(tweak, plain, true));
        ASSERT_EQ(eme.Decrypt(tweak, cipher), plain);
        ASSERT_EQ(ref.Run(tweak, cipher, false), plain);
    }
}

TEST(Eme, ThreadsOfBothDirectionsAtOnceMatchTheReference) {
    const Bytes key = RandBytes(32);
    EME eme(key);
    ReferenceEme ref(key);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++) {
        // t is captured by value, as the loop changes it while threads are running.
        threads.emplace_back([&, t] {
            for (size_t i = 0; i < 200; i++) {
                // Lengths cycle through 1 to 8 blocks, shifted by thread: t = 3 and i = 6 give 1 +
                // 9 % 8 = 2 blocks.
                const Bytes tweak = RandBytes(16), plain = RandBytes((1 + (i + t) % 8) * 16);
                const Bytes cipher = eme.Encrypt(tweak, plain);
                if (cipher != ref.Run(tweak, plain, true) || eme.Decrypt(tweak, cipher) != plain) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

// Both inputs must have the same length, a multiple of 16, because whole blocks are compared
// without a bounds check.
size_t blocksChanged(ByteView a, ByteView b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i += 16) {
        n += !std::equal(a.begin() + i, a.begin() + i + 16, b.begin() + i);
    }
    return n;
}

TEST(Eme, OneBitOfTweakOrPlaintextChangesEveryBlock) {
    const Bytes key = RandBytes(32), plain = RandBytes(16 * 16);
    EME eme(key);
    Bytes tweak = RandBytes(16);
    const Bytes c = eme.Encrypt(tweak, plain);
    tweak[15] ^= 0x01;
    EXPECT_EQ(blocksChanged(c, eme.Encrypt(tweak, plain)), 16u);
    // The second XOR restores the tweak, so the next difference comes from the plaintext alone.
    tweak[15] ^= 0x01;
    Bytes p2 = plain;
    // Byte 200 lies in block 12 (200 / 16), so the change has to spread to blocks before it as
    // well as after it.
    p2[200] ^= 0x40;
    EXPECT_EQ(blocksChanged(c, eme.Encrypt(tweak, p2)), 16u);
    EXPECT_EQ(eme.Encrypt(tweak, plain), c) << "deterministic";
}

TEST(EmeDeath, LengthsOutsideTheModeStop) {
    testutil::UseThreadsafeDeathTests();
    EME eme(Bytes(32, 1));
    const Bytes tweak(16, 2);
    // The lengths cover nothing, a partial block and one block more than the limit of 128.
    EXPECT_DEATH(eme.Encrypt(tweak, {}), "not 1 to 128 whole blocks");
    EXPECT_DEATH(eme.Encrypt(tweak, Bytes(15)), "not 1 to 128 whole blocks");
    EXPECT_DEATH(eme.Encrypt(tweak, Bytes(129 * 16)), "not 1 to 128 whole blocks");
    EXPECT_DEATH(eme.Encrypt(Bytes(8), Bytes(16)), "tweak of 8 bytes");
}

}  // namespace
}  // namespace cryptfs::cryptocore
