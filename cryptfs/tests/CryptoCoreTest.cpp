/*
 * Tests the key handling beneath the ciphers: HKDF against known outputs, the cipher pair a
 * CryptoCore builds from one key, wiping, and the buffered random source. makeCore builds a core
 * and sealWith runs its AEAD cipher, so the backend test can compare cores that share a key. A bad
 * key length comes back as an error, while a bad IV size or backend ends the process, so those
 * cases are death tests. Two prefetcher tests plug in a source whose bytes reveal the block they
 * came from.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "TestUtil.h"
#include "internal/cryptocore/CryptoCore.h"
#include "internal/cryptocore/Hkdf.h"
#include "internal/cryptocore/StupidGCM.h"

namespace cryptfs::cryptocore {
namespace {

using testutil::Hex;
using testutil::Seq;
using testutil::Unhex;

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; i++) {
        out += s;
    }
    return out;
}

// Inputs are hex text that the test decodes, and okm is the expected result in hex. The lengths
// exercise the expand step: 42 bytes need two SHA-256 outputs (32 + 10) and 82 need three (64 +
// 18).
struct HkdfVector {
    const char* name;
    std::string ikm, salt, info;
    size_t length;
    const char* okm;
};

class HkdfRfc5869 : public ::testing::TestWithParam<HkdfVector> {};

TEST_P(HkdfRfc5869, MatchesPublishedOutput) {
    const HkdfVector& v = GetParam();
    SecretBytes okm = HkdfSha256(Unhex(v.ikm), Unhex(v.salt), Unhex(v.info), v.length);
    EXPECT_EQ(Hex(okm.view()), v.okm);
}

// RFC 5869 appendix A, test cases 1 to 3 (SHA-256). Case 3 has neither salt nor info, as
// hkdfDerive uses it.
INSTANTIATE_TEST_SUITE_P(
    Vectors, HkdfRfc5869,
    ::testing::Values(
        HkdfVector{"Case1", Repeat("0b", 22), "000102030405060708090a0b0c", "f0f1f2f3f4f5f6f7f8f9",
                   42,
                   "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b8"
                   "87185865"},
        HkdfVector{"Case2", Hex(Seq(80, 0x00)), Hex(Seq(80, 0x60)), Hex(Seq(80, 0xb0)), 82,
                   "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7"
                   "827271cb41c65e590e09da3275600c2f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5"
                   "c1f3434f1d87"},
        HkdfVector{"Case3", Repeat("0b", 22), "", "", 42,
                   "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4"
                   "b61a96c8"}),
    [](const auto& info) { return info.param.name; });

// Pins hkdfDerive to plain HKDF with an empty salt and the label as info. The last check shows
// that the label alone separates the content key from the names key.
TEST(HkdfDerive, IsHkdfWithoutSalt) {
    Bytes key = Seq(32);
    SecretBytes a = hkdfDerive(key, hkdfInfoContent, 32);
    SecretBytes b = HkdfSha256(key, {}, AsBytes(hkdfInfoContent), 32);
    EXPECT_EQ(Hex(a.view()), Hex(b.view()));
    SecretBytes names = hkdfDerive(key, hkdfInfoNames, 32);
    EXPECT_NE(Hex(a.view()), Hex(names.view()));
}

class CoreKeyLength : public ::testing::TestWithParam<size_t> {};

// A wrong key length must reach the caller as an error with a null core, not end the process as
// the configurations in CryptoCoreDeath do.
TEST_P(CoreKeyLength, WrongLengthIsRefusedWithoutStopping) {
    Bytes key(GetParam(), 1);
    auto [core, err] = CryptoCore::New(key, BackendEvpGcm, 128, true, false);
    EXPECT_EQ(core, nullptr);
    EXPECT_EQ(err.Message(), "Unsupported key length " + std::to_string(GetParam()));
}

// 31 and 33 sit directly on either side of 32, the length the other tests build cores with.
INSTANTIATE_TEST_SUITE_P(Lengths, CoreKeyLength, ::testing::Values(0, 16, 31, 33, 64));

std::unique_ptr<CryptoCore> makeCore(ByteView key, AEADTypeEnum backend = BackendEvpGcm,
                                     bool hkdf = true) {
    auto [core, err] = CryptoCore::New(key, backend, 128, hkdf, false);
    EXPECT_TRUE(err.ok()) << err.Message();
    // The explicit move is required: a structured binding is not moved implicitly on return, and a
    // unique_ptr cannot be copied.
    return std::move(core);
}

// Takes the plaintext before the nonce, whereas Seal wants the nonce first; the two are both
// ByteView, so the compiler would not notice a swap.
Bytes sealWith(const CryptoCore& core, ByteView plain, ByteView nonce, ByteView ad) {
    Bytes out;
    core.AEADCipher()->Seal(out, nonce, plain, ad);
    return out;
}

class CoreBackend : public ::testing::TestWithParam<AEADTypeEnum> {};

// Cores a and b must be interchangeable, since data sealed by one has to open after the core is
// built again from the same key.
TEST_P(CoreBackend, SameKeySameCiphersOtherDerivationNothing) {
    const Bytes key = Seq(32, 7);
    auto a = makeCore(key, GetParam());
    auto b = makeCore(key, GetParam());
    auto raw = makeCore(key, GetParam(), false);  // the key itself instead of the labels
    const Bytes nonce = Seq(16), ad = Seq(24), plain = Seq(100, 3), tweak = Seq(16, 9);

    Bytes sealed = sealWith(*a, plain, nonce, ad);
    Bytes opened;
    EXPECT_TRUE(b->AEADCipher()->Open(opened, nonce, sealed, ad).ok());
    EXPECT_EQ(opened, plain);
    Bytes none;
    // With HKDF off the AEAD key differs, so authentication fails, and a failed Open must leave no
    // plaintext in the output.
    EXPECT_TRUE(raw->AEADCipher()->Open(none, nonce, sealed, ad).failed());
    EXPECT_TRUE(none.empty());

    // EME takes no nonce beyond the tweak and is deterministic, so comparing ciphertexts is enough
    // to compare keys.
    Bytes name = a->EMECipher()->Encrypt(tweak, Seq(32));
    EXPECT_EQ(b->EMECipher()->Encrypt(tweak, Seq(32)), name);
    EXPECT_NE(raw->EMECipher()->Encrypt(tweak, Seq(32)), name);
}

INSTANTIATE_TEST_SUITE_P(Backends, CoreBackend,
                         ::testing::Values(BackendEvpGcm, BackendBuiltinGcm, BackendAesSiv));

TEST(CryptoCore, WipeDropsBothCiphers) {
    auto core = makeCore(Seq(32));
    // New takes the IV size in bits and IVLen reports bytes: 128 / 8 = 16.
    EXPECT_EQ(core->IVLen(), 16);
    EXPECT_EQ(core->IVGenerator().Get().size(), 16u);
    core->Wipe();
    // After Wipe the getters return null, so a caller must not use the ciphers of a wiped core.
    EXPECT_EQ(core->AEADCipher(), nullptr);
    EXPECT_EQ(core->EMECipher(), nullptr);
}

TEST(CryptoCoreDeath, BrokenConfigurationStops) {
    testutil::UseThreadsafeDeathTests();
    Bytes key = Seq(32);
    EXPECT_DEATH(CryptoCore::New(key, BackendEvpGcm, 96, true, false),
                 "stupidgcm only supports 128-bit IVs");
    EXPECT_DEATH(CryptoCore::New(key, BackendAesSiv, 96, true, false),
                 "AES-SIV must use 16-byte nonces");
    // The cast produces a value that New does not recognise as a backend, which an ordinary
    // enumerator could not do.
    EXPECT_DEATH(CryptoCore::New(key, static_cast<AEADTypeEnum>(2), 128, true, false),
                 "unknown backend cipher");
}

TEST(Random, BigEndianUint64) {
    // The last byte is the least significant: 1 * 256 + 2 = 258.
    EXPECT_EQ(Uint64FromBigEndian(Bytes{0, 0, 0, 0, 0, 0, 1, 2}), 258u);
    EXPECT_EQ(RandBytes(33).size(), 33u);
    // Two draws of 64 bits are equal with probability 2^-64.
    EXPECT_NE(RandUint64(), RandUint64());
}

// Block k of the source is filled with the byte k + 1, so a read shows which block it used.
struct CountingSource {
    // Held by pointer so that the source stays copyable, which an atomic member would prevent, and
    // copies go on sharing one count. It also lets the const call operator increment it.
    std::shared_ptr<std::atomic<int>> blocks = std::make_shared<std::atomic<int>>(0);
    void operator()(std::span<uint8_t> out) const {
        std::fill(out.begin(), out.end(), static_cast<uint8_t>(++*blocks));
    }
};

// A block is 512 bytes, so 512 / 16 = 32 reads share the first one and read 33 must come from
// another.
TEST(Prefetcher, ThirtyThreeNoncesUseTwoBlocks) {
    randPrefetcherT p{CountingSource{}};
    const Bytes first = p.read(16);
    EXPECT_EQ(first, Bytes(16, first[0]));
    for (int i = 1; i < 32; i++) {
        EXPECT_EQ(p.read(16), first) << "read " << i;
    }
    const Bytes next = p.read(16);
    EXPECT_EQ(next, Bytes(16, next[0]));
    EXPECT_NE(next[0], first[0]);
}

TEST(Prefetcher, ReadThatCrossesABlockTakesAWholeNewBlock) {
    randPrefetcherT p{CountingSource{}};
    const uint8_t first = p.read(500)[0];
    const Bytes next = p.read(16);  // the 12 bytes left of the first block are dropped
    // 500 + 16 exceeds 512. Sixteen equal bytes prove that the read was not stitched together from
    // two blocks.
    EXPECT_EQ(next, Bytes(16, next[0]));
    EXPECT_NE(next[0], first);
}

TEST(PrefetcherDeath, ReadAboveBlockSizeStops) {
    testutil::UseThreadsafeDeathTests();
    // 600 bytes can't be served even from a full block, and joining blocks is not supported, so
    // the read stops the process.
    EXPECT_DEATH(randPrefetcherT::Instance().read(600),
                 "randPrefetcher could not satisfy read: have=512 want=600 err=EOF");
}

TEST(StupidGCMWipe, KeyCopyIsGoneAndUseStops) {
    testutil::UseThreadsafeDeathTests();
    stupidgcm::StupidGCM gcm(Seq(32), false);
    EXPECT_EQ(gcm.KeySize(), 32u);
    gcm.Wipe();
    EXPECT_EQ(gcm.KeySize(), 0u);
    Bytes out;
    // The wiped key has length 0, which Seal must catch before encrypting. The question mark is
    // escaped because EXPECT_DEATH matches a regular expression.
    EXPECT_DEATH(gcm.Seal(out, Seq(16), Seq(10), Seq(8)),
                 "Wrong key length: 0. Key has been wiped\\?");
}

}  // namespace
}  // namespace cryptfs::cryptocore
