/*
 * Checks the two authenticated ciphers, GCM and SIV, through the same steps: seal a known
 * plaintext, compare size or bytes, open it again, then damage one input and expect a failure.
 * Sealed data is the plaintext length plus 16 bytes; the nonce is not part of it, so a test must
 * pass the same nonce and associated data to Open. Published vectors pin the exact output, and
 * cross-checks tie the backends and the SIV wrapper to each other. Failures caused by data come
 * back as an Error, while misuse by the caller ends the process and needs a death test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "TestUtil.h"
#include "internal/cryptocore/SivAead.h"
#include "internal/cryptocore/StupidGCM.h"

namespace cryptfs {
namespace {

using testutil::Hex;
using testutil::Seq;
using testutil::Unhex;

const Bytes kKey = Seq(32, 0x40);
const Bytes kNonce = Seq(16, 0x80);
const Bytes kAD = Seq(24, 0xc0);

// The 16-byte tag is the whole growth: 4096 becomes 4112, and a single byte becomes 17.
TEST(StupidGCM, BlockRoundTripSizes) {
    stupidgcm::StupidGCM gcm(kKey, false);
    const Bytes plain = Seq(4096);
    Bytes sealed;
    gcm.Seal(sealed, kNonce, plain, kAD);
    ASSERT_EQ(sealed.size(), 4112u);
    Bytes opened;
    ASSERT_TRUE(gcm.Open(opened, kNonce, sealed, kAD).ok());
    EXPECT_EQ(opened, plain);

    Bytes one;
    gcm.Seal(one, kNonce, Bytes{42}, kAD);
    ASSERT_EQ(one.size(), 17u);
    Bytes back;
    ASSERT_TRUE(gcm.Open(back, kNonce, one, kAD).ok());
    EXPECT_EQ(back, Bytes{42});
}

// One cipher object is shared by eight threads on purpose, so state kept in it between calls would
// mix up results. The plaintext length differs per thread (512 to 519), which makes a result from
// another thread visible by its size as well as its bytes.
TEST(StupidGCM, ThreadsSealingAndOpeningAtOnceEachGetTheirOwnResult) {
    stupidgcm::StupidGCM gcm(kKey, false);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; t++) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; i++) {
                const Bytes plain = Seq(512 + static_cast<size_t>(t), static_cast<uint8_t>(i));
                const Bytes nonce = Seq(16, static_cast<uint8_t>(t * 31 + i));
                Bytes sealed;
                gcm.Seal(sealed, nonce, plain, kAD);
                Bytes opened;
                if (!gcm.Open(opened, nonce, sealed, kAD).ok() || opened != plain) {
                    ++wrong;
                }
            }
        });
    }
    // The joins must come before wrong is judged and before gcm goes out of scope, since the
    // threads use both by reference.
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

TEST(StupidGCM, SealAppendsBehindExistingContent) {
    stupidgcm::StupidGCM gcm(kKey, false);
    Bytes dst = {1, 2, 3};
    // Room for the 3 existing bytes, 10 of ciphertext and 16 of tag. Without it the vector could
    // reallocate, and the pointer comparison below would mean nothing.
    dst.reserve(3 + 10 + 16);
    const uint8_t* before = dst.data();
    gcm.Seal(dst, kNonce, Seq(10), kAD);
    EXPECT_EQ(dst.size(), 29u);
    EXPECT_EQ(dst.data(), before) << "sealed in place into the spare room";
    EXPECT_EQ(dst[0], 1);
    Bytes opened;
    // The three leading bytes are not part of the sealed data and have to be skipped before
    // opening.
    ASSERT_TRUE(gcm.Open(opened, kNonce, ByteView(dst).subspan(3), kAD).ok());
    EXPECT_EQ(opened, Seq(10));
}

// Sixteen bytes would be a tag with no ciphertext, which Seal cannot produce because it refuses
// empty input. The error must not count as an authentication failure, so a caller can tell
// truncated data from altered data.
TEST(StupidGCM, TooShortIsAnOrdinaryError) {
    stupidgcm::StupidGCM gcm(kKey, false);
    Bytes out;
    Error err = gcm.Open(out, kNonce, Bytes(16), kAD);
    EXPECT_EQ(err.Message(), "stupidgcm: input data too short (16 bytes)");
    EXPECT_FALSE(err.IsAuth());
}

enum class Flip { Ciphertext, Tag, Nonce, AD };

class StupidGCMTamper : public ::testing::TestWithParam<std::tuple<Flip, bool>> {};

// Runs for four places of damage, with and without forced decoding. The error is the same in both
// modes; what differs is the output, which stays empty normally and holds the unauthenticated 100
// bytes when decoding is forced.
TEST_P(StupidGCMTamper, OneFlippedBitFailsAuthentication) {
    auto [where, forceDecode] = GetParam();
    stupidgcm::StupidGCM gcm(kKey, forceDecode);
    const Bytes plain = Seq(100);
    Bytes sealed;
    gcm.Seal(sealed, kNonce, plain, kAD);
    Bytes nonce = kNonce, ad = kAD;
    switch (where) {
        case Flip::Ciphertext:
            sealed[5] ^= 0x10;
            break;
        case Flip::Tag:
            // The tag takes the last 16 bytes, here 100 to 115, so the final byte belongs to it.
            sealed[sealed.size() - 1] ^= 0x01;
            break;
        case Flip::Nonce:
            nonce[0] ^= 0x80;
            break;
        case Flip::AD:
            ad[7] ^= 0x01;
            break;
    }
    Bytes out;
    Error err = gcm.Open(out, nonce, sealed, ad);
    EXPECT_TRUE(err.IsAuth());
    EXPECT_EQ(err.Message(), "stupidgcm: message authentication failed");
    if (forceDecode) {
        ASSERT_EQ(out.size(), plain.size());
        // The decoded bytes are compared just for this case. A changed nonce yields a different
        // key stream, so no simple expected value exists there.
        if (where == Flip::Ciphertext) {
            Bytes expected = plain;
            expected[5] ^= 0x10;  // CTR mode: the flipped bit comes through, nothing else
            EXPECT_EQ(out, expected);
        }
    } else {
        EXPECT_TRUE(out.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StupidGCMTamper,
                         ::testing::Combine(::testing::Values(Flip::Ciphertext, Flip::Tag,
                                                              Flip::Nonce, Flip::AD),
                                            ::testing::Bool()));

TEST(PlatformGCM, SameBytesAsStupidGCM) {
    stupidgcm::StupidGCM gcm(kKey, false);
    auto platform = stupidgcm::StupidGCM::NewPlatform(kKey, 16);
    Bytes a, b;
    gcm.Seal(a, kNonce, Seq(4096, 5), kAD);
    platform->Seal(b, kNonce, Seq(4096, 5), kAD);
    EXPECT_EQ(a, b);
    // The last byte of the sealed data lies in the tag, so the ciphertext itself is still intact.
    a.back() ^= 1;
    Bytes out;
    Error err = platform->Open(out, kNonce, a, kAD);
    EXPECT_TRUE(err.failed());
    EXPECT_FALSE(err.IsAuth()) << "its own error, not the one a forced decode overrides";
}

// The GCM paper by McGrew and Viega, test cases 13 and 14: AES-256, zero key,
// zero 96-bit IV.
TEST(PlatformGCM, PublishedVectors) {
    // A 12-byte nonce is chosen at construction here, unlike the 16 bytes used in the comparison
    // above.
    auto gcm = stupidgcm::StupidGCM::NewPlatform(Bytes(32, 0), 12);
    Bytes empty;
    // With no plaintext the result is the bare 16-byte tag. The platform backend accepts this,
    // whereas StupidGCM stops on empty input.
    gcm->Seal(empty, Bytes(12, 0), {}, {});
    EXPECT_EQ(Hex(empty), "530f8afbc74536b9a963b4f1c4cb738b");
    Bytes block;
    gcm->Seal(block, Bytes(12, 0), Bytes(16, 0), {});
    EXPECT_EQ(Hex(block), "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919");
}

// EXPECT_DEATH runs the statement in a child process and matches the pattern against its standard
// error, so gcm and out stay usable here after each check.
TEST(StupidGCMDeath, MisuseStops) {
    testutil::UseThreadsafeDeathTests();
    EXPECT_DEATH(stupidgcm::StupidGCM(Seq(16), false), "Only 32-byte keys are supported");
    stupidgcm::StupidGCM gcm(kKey, false);
    Bytes out;
    EXPECT_DEATH(gcm.Seal(out, Seq(12), Seq(10), kAD), "Only 16-byte IVs are supported");
    EXPECT_DEATH(gcm.Seal(out, kNonce, {}, kAD), "Zero-length input data is not supported");
}

// RFC 5297 appendix A.1 (deterministic) and A.2 (nonce-based), AES-SIV with AES-128.
TEST(AesSiv, Rfc5297Vectors) {
    const Bytes key1 =
        Unhex("fffefdfc fbfaf9f8 f7f6f5f4 f3f2f1f0 f0f1f2f3 f4f5f6f7 f8f9fafb fcfdfeff");
    const Bytes ad1 = Unhex("10111213 14151617 18191a1b 1c1d1e1f 20212223 24252627");
    const Bytes pt1 = Unhex("11223344 55667788 99aabbcc ddee");
    // SIV puts its 16-byte synthetic IV in front of the ciphertext, so 14 bytes of plaintext give
    // 30. The output has no random part, which is what makes an exact comparison possible.
    const Bytes out1 = siv_aead::SivSeal(key1, {ad1}, pt1);
    EXPECT_EQ(Hex(out1), "85632d07c6e8f37f950acd320a2ecc9340c02b9690c4dc04daef7f6afe5c");
    auto [back1, err1] = siv_aead::SivOpen(key1, {ad1}, out1);
    EXPECT_TRUE(err1.ok());
    EXPECT_EQ(back1, pt1);

    const Bytes key2 =
        Unhex("7f7e7d7c 7b7a7978 77767574 73727170 40414243 44454647 48494a4b 4c4d4e4f");
    const Bytes ad2a = Unhex(
        "00112233 44556677 8899aabb ccddeeff deaddada deaddada ffeeddcc bbaa9988 77665544 "
        "33221100");
    const Bytes ad2b = Unhex("10203040 50607080 90a0");
    const Bytes nonce2 = Unhex("09f91102 9d74e35b d84156c5 635688c0");
    const Bytes pt2 = Unhex(
        "74686973 20697320 736f6d65 20706c61 696e7465 78742074 6f20656e 63727970 74207573 "
        "696e6720 5349562d 414553");
    // The nonce is just the last entry of the associated-data list; its position matters for the
    // result.
    const Bytes out2 = siv_aead::SivSeal(key2, {ad2a, ad2b, nonce2}, pt2);
    EXPECT_EQ(Hex(out2),
              "7bdb6e3b432667eb06f4d14bff2fbd0fcb900f2fddbe404326601965c889bf17dba77ceb094fa663"
              "b7a3f748ba8af829ea64ad544a272e9c485b62a3fd5c0d");
    Bytes tampered = out2;
    // Index 20 is past the 16-byte IV, so this damages the fifth ciphertext byte.
    tampered[20] ^= 1;
    EXPECT_TRUE(siv_aead::SivOpen(key2, {ad2a, ad2b, nonce2}, tampered).err.failed());
}

TEST(SivAead, AdThenNonceAndTamperFails) {
    const Bytes key = Seq(64, 1);
    siv_aead::sivAead siv(key);
    Bytes sealed;
    siv.Seal(sealed, kNonce, Seq(50), kAD);
    ASSERT_EQ(sealed.size(), 66u);
    // Fixes the order in which the wrapper passes its inputs: associated data first, nonce last.
    // Swapping them would still round-trip, but data sealed earlier could no longer be opened.
    EXPECT_EQ(sealed, siv_aead::SivSeal(key, {kAD, kNonce}, Seq(50)));
    Bytes out;
    ASSERT_TRUE(siv.Open(out, kNonce, sealed, kAD).ok());
    EXPECT_EQ(out, Seq(50));
    Bytes wrongNonce = kNonce;
    wrongNonce[3] ^= 4;
    // Drops the plaintext of the successful call; otherwise the check for empty output would fail
    // on old content.
    out.clear();
    EXPECT_TRUE(siv.Open(out, wrongNonce, sealed, kAD).failed());
    EXPECT_TRUE(out.empty());
}

TEST(SivAeadDeath, WipedKeyStops) {
    testutil::UseThreadsafeDeathTests();
    // The pattern is a regular expression, so the parentheses and the question mark below need
    // escaping.
    EXPECT_DEATH(siv_aead::sivAead(Seq(32)), "Key must be 64 byte long \\(you passed 32\\)");
    siv_aead::sivAead siv(Seq(64));
    siv.Wipe();
    Bytes out;
    EXPECT_DEATH(siv.Seal(out, kNonce, Seq(5), kAD), "Key has been wiped\\?");
}

}  // namespace
}  // namespace cryptfs
