/*
 * Checks how file content is cut into blocks, encrypted and put back together. The fixture's
 * encryptFile and decryptFile act as a small model of the file system: they add or parse the
 * 18-byte header, feed ContentEnc in requests of up to 1 MiB and return its buffers to the pools.
 * A cipher block is a 16-byte nonce, the ciphertext and a 16-byte tag, so 4096 plain bytes take
 * 4128. Block number and file ID go in as associated data, and the tamper tests rest on that
 * binding. Further tests cover size conversion, range splitting, header parsing and the pools'
 * rules for buffer length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "TestUtil.h"
#include "internal/contentenc/ContentEnc.h"

namespace cryptfs::contentenc {
namespace {

using testutil::Seq;

std::unique_ptr<cryptocore::CryptoCore> newCore(ByteView key) {
    auto [core, err] =
        cryptocore::CryptoCore::New(key, cryptocore::BackendEvpGcm, 128, true, false);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_TRUE(err.ok());
    // The move is needed: a structured binding is not moved implicitly on return, and a unique_ptr
    // cannot be copied.
    return std::move(core);
}

class ContentFixture : public ::testing::Test {
protected:
    // Must stay declared before m_ce, which is built from *m_core; members are constructed in this
    // order and destroyed in reverse.
    std::unique_ptr<cryptocore::CryptoCore> m_core = newCore(Seq(32, 3));
    ContentEnc m_ce{*m_core, DefaultBS, false};
    const Bytes m_id = Seq(16, 0xa0);

    // The backing file of plain content, written in requests of the largest FUSE write.
    Bytes encryptFile(ByteView plain, ByteView id) {
        // An empty file has no header either, so its backing size is 0 and not 18.
        if (plain.empty()) {
            return {};
        }
        Bytes file = FileHeader{CurrentVersion, Bytes(id.begin(), id.end())}.Pack();
        const uint64_t bs = m_ce.PlainBS();
        for (uint64_t off = 0; off < plain.size(); off += MAX_KERNEL_WRITE) {
            std::vector<ByteView> blocks;
            for (uint64_t b = off; b < std::min<uint64_t>(plain.size(), off + MAX_KERNEL_WRITE);
                 b += bs) {
                blocks.push_back(plain.subspan(b, std::min<uint64_t>(bs, plain.size() - b)));
            }
            // Block numbers run through the whole file, not through one request: the second
            // request starts at offset 1048576, which is block 256.
            Bytes c = m_ce.EncryptBlocks(blocks, off / bs, id);
            file.insert(file.end(), c.begin(), c.end());
            m_ce.CReqPool.Put(std::move(c));
        }
        return file;
    }

    // Plain content of a backing file, read in requests of the largest FUSE read.
    Result<Bytes> decryptFile(ByteView file) {
        // A file with nothing behind the header counts as empty, and its header is not parsed.
        if (file.size() <= HeaderLen) {
            return {};
        }
        auto [header, herr] = ParseHeader(file.first(HeaderLen));
        if (herr.failed()) {
            return {{}, herr};
        }
        Bytes plain;
        ByteView blocks = file.subspan(HeaderLen);
        // The cipher size of a full request: 1048576 / 4096 * 4128 = 1056768. Being a multiple of
        // the cipher block size, it keeps each request starting at a block boundary, so off /
        // CipherBS() is exact.
        const uint64_t reqCipher = MAX_KERNEL_WRITE / m_ce.PlainBS() * m_ce.CipherBS();
        for (uint64_t off = 0; off < blocks.size(); off += reqCipher) {
            ByteView req = blocks.subspan(off, std::min<uint64_t>(reqCipher, blocks.size() - off));
            auto [p, err] = m_ce.DecryptBlocks(req, off / m_ce.CipherBS(), header.ID);
            if (err.failed()) {
                // Plaintext gathered from earlier requests is dropped, so a caller gets the
                // complete content or an error.
                return {{}, err};
            }
            plain.insert(plain.end(), p.begin(), p.end());
            m_ce.PReqPool.Put(std::move(p));
        }
        return {std::move(plain), {}};
    }
};

class ContentRoundTrip : public ContentFixture, public ::testing::WithParamInterface<size_t> {};

TEST_P(ContentRoundTrip, CipherSizeAndPlainBack) {
    const size_t p = GetParam();
    const Bytes plain = cryptocore::RandBytes(p);
    const Bytes file = encryptFile(plain, m_id);
    // Rounds up, as a short last block carries the full 32 bytes of overhead. For p = 4097 that is
    // 2 blocks and 18 + 4097 + 64 = 4179 bytes; for p = 0 it is no block.
    const size_t blocks = (p + 4095) / 4096;
    EXPECT_EQ(file.size(), p == 0 ? 0 : 18 + p + 32 * blocks);
    EXPECT_EQ(m_ce.CipherSizeToPlainSize(file.size()), p);
    auto [back, err] = decryptFile(file);
    ASSERT_TRUE(err.ok()) << err.Message();
    EXPECT_EQ(back, plain);
}

INSTANTIATE_TEST_SUITE_P(PlainSizes, ContentRoundTrip,
                         ::testing::Values(0, 1, 4095, 4096, 4097, 1 << 20));

enum class Damage { FlippedByte, FlippedHeaderID, SwappedBlocks, WrongFileID, WrongBlockNo };

class ContentTamper : public ContentFixture, public ::testing::WithParamInterface<Damage> {};

TEST_P(ContentTamper, FailsAuthentication) {
    const Bytes plain = cryptocore::RandBytes(3 * 4096);
    Bytes file = encryptFile(plain, m_id);
    // The first two blocks start at 18 and 4146.
    const size_t b0 = HeaderLen, b1 = HeaderLen + m_ce.CipherBS();
    Error err;
    switch (GetParam()) {
        case Damage::FlippedByte:
            // Offset 100 lies behind the nonce, so the damage hits ciphertext.
            file[b1 + 100] ^= 0x01;
            err = decryptFile(file).err;
            break;
        case Damage::FlippedHeaderID:
            // Byte 5 is the fourth byte of the ID, after the two version bytes. The header still
            // parses, and the failure appears when the blocks are checked against the changed ID.
            file[5] ^= 0x01;
            err = decryptFile(file).err;
            break;
        case Damage::SwappedBlocks:
            // Both blocks stay intact and keep their file ID; just their position changes, which
            // the block number in the associated data reveals.
            std::swap_ranges(file.begin() + b0, file.begin() + b1, file.begin() + b1);
            err = decryptFile(file).err;
            break;
        case Damage::WrongFileID:
            err = m_ce.DecryptBlock(ByteView(file).subspan(b0, m_ce.CipherBS()), 0, Seq(16, 1)).err;
            break;
        case Damage::WrongBlockNo:
            // Block 1 is handed in under number 0, with the right ID.
            err = m_ce.DecryptBlock(ByteView(file).subspan(b1, m_ce.CipherBS()), 0, m_id).err;
            break;
    }
    // Asking for IsAuth matters: a header or length error would also be a failure, but would not
    // show that the tag caught the damage.
    EXPECT_TRUE(err.IsAuth()) << err.Message();
}

INSTANTIATE_TEST_SUITE_P(Cases, ContentTamper,
                         ::testing::Values(Damage::FlippedByte, Damage::FlippedHeaderID,
                                           Damage::SwappedBlocks, Damage::WrongFileID,
                                           Damage::WrongBlockNo));

// Both files use the same key and the copied block keeps its number 0, so the file ID is the sole
// difference that can make it fail.
TEST_F(ContentFixture, BlockCopiedIntoAnotherFileFails) {
    const Bytes a = encryptFile(Seq(4096), m_id);
    Bytes b = encryptFile(Seq(4096, 9), Seq(16, 0x55));
    std::copy(a.begin() + HeaderLen, a.end(), b.begin() + HeaderLen);
    EXPECT_TRUE(decryptFile(b).err.IsAuth());
}

// Exactly 4128 zero bytes stand for an unwritten block and decrypt to 4096 zeros without a tag
// check. One byte less is refused for its zero nonce. Five bytes cannot hold a nonce at all, and
// of 20 bytes just 4 remain after it, too few for a tag.
TEST_F(ContentFixture, ZeroBlockIsAHoleButAShorterOneIsNot) {
    auto [hole, err] = m_ce.DecryptBlock(Bytes(4128, 0), 7, m_id);
    EXPECT_TRUE(err.ok());
    EXPECT_EQ(hole, Bytes(4096, 0));
    EXPECT_EQ(m_ce.DecryptBlock(Bytes(4127, 0), 7, m_id).err.Message(), "all-zero nonce");
    EXPECT_EQ(m_ce.DecryptBlock(Bytes(5, 1), 7, m_id).err.Message(), "Block is too short");
    EXPECT_EQ(m_ce.DecryptBlock(Bytes(20, 1), 7, m_id).err.Message(),
              "stupidgcm: input data too short (4 bytes)");
}

TEST_F(ContentFixture, HoleInsideAFileReadsAsZeros) {
    Bytes expected = Seq(3 * 4096);
    Bytes file = encryptFile(expected, m_id);
    // Wipes block 1 in the backing file, bytes 4146 to 8273, which matches plain bytes 4096 to
    // 8191. Its neighbours must still authenticate under their own numbers.
    std::fill(file.begin() + HeaderLen + 4128, file.begin() + HeaderLen + 2 * 4128, 0);
    std::fill(expected.begin() + 4096, expected.begin() + 8192, 0);
    auto [plain, err] = decryptFile(file);
    ASSERT_TRUE(err.ok());
    EXPECT_EQ(plain, expected);
}

// Joined and single encryption must produce the same format, so either result can be read back in
// one call. The start at block 5 shows that numbering continues from the given number and not from
// 0.
TEST_F(ContentFixture, TwoGroupsDecryptLikeOneByOne) {
    const Bytes plain = cryptocore::RandBytes(40 * 4096);
    std::vector<ByteView> blocks;
    for (size_t i = 0; i < 40; i++) {
        blocks.push_back(ByteView(plain).subspan(i * 4096, 4096));
    }
    Bytes joined = m_ce.EncryptBlocks(blocks, 5, m_id);
    Bytes single;
    for (size_t i = 0; i < 40; i++) {
        Bytes c = m_ce.EncryptBlock(blocks[i], 5 + i, m_id);
        single.insert(single.end(), c.begin(), c.end());
    }
    ASSERT_EQ(joined.size(), single.size());
    EXPECT_NE(joined, single) << "fresh nonces";
    EXPECT_EQ(m_ce.DecryptBlocks(joined, 5, m_id).value, plain);
    EXPECT_EQ(m_ce.DecryptBlocks(single, 5, m_id).value, plain);
}

TEST_F(ContentFixture, EveryBlockOfALargeWriteHasItsOwnNonce) {
    // More blocks than one group draws nonces for at once, and a short last block.
    const size_t count = 600;
    // The last block holds 3996 bytes. The ciphertext comes to 2476700 bytes, well beyond the
    // 1060896 of a CReqPool buffer.
    const Bytes plain = Seq(count * 4096 - 100);
    std::vector<ByteView> blocks;
    for (size_t off = 0; off < plain.size(); off += 4096) {
        blocks.push_back(ByteView(plain).subspan(off, std::min<size_t>(4096, plain.size() - off)));
    }
    Bytes cipher = m_ce.EncryptBlocks(blocks, 0, m_id);
    std::set<Bytes> nonces;
    // Stepping by the full cipher block size also finds the short last block, as the nonce stands
    // at its start.
    for (size_t off = 0; off < cipher.size(); off += m_ce.CipherBS()) {
        const Bytes nonce(cipher.begin() + static_cast<ptrdiff_t>(off),
                          cipher.begin() + static_cast<ptrdiff_t>(off + 16));
        EXPECT_NE(nonce, Bytes(16, 0));
        nonces.insert(nonce);
    }
    // The set drops duplicates, so a single repeated nonce would leave fewer than 600 entries.
    // Reusing a nonce under one key breaks GCM.
    EXPECT_EQ(nonces.size(), count);
    EXPECT_EQ(m_ce.DecryptBlocks(cipher, 0, m_id).value, plain);
}

TEST_F(ContentFixture, DecryptBlocksStopsAtTheFailingBlock) {
    Bytes file = encryptFile(Seq(3 * 4096), m_id);
    // Hits the ciphertext of block 2, the last of three.
    file[HeaderLen + 2 * 4128 + 50] ^= 1;
    auto [plain, err] = m_ce.DecryptBlocks(ByteView(file).subspan(HeaderLen), 0, m_id);
    EXPECT_TRUE(err.IsAuth());
    // The blocks before the failure are returned along with the error, so a caller has to look at
    // err before using the data.
    EXPECT_EQ(plain.size(), 2 * 4096u);
}

TEST(ContentForceDecode, AuthFailureKeepsTheData) {
    auto core = newCore(Seq(32));
    ContentEnc ce(*core, DefaultBS, true);
    const Bytes id = Seq(16, 1);
    Bytes c = ce.EncryptBlocks({Seq(4096), Seq(100)}, 0, id);
    // The 16 skips the nonce of block 1. In counter mode the flipped bit shows up at the same
    // place in the plaintext, which is plain[4096].
    c[4128 + 16] ^= 0x02;  // first ciphertext byte of block 1
    auto [plain, err] = ce.DecryptBlocks(c, 0, id);
    EXPECT_TRUE(err.IsAuth());
    ASSERT_EQ(plain.size(), 4196u);
    EXPECT_EQ(plain[4096], Seq(100)[0] ^ 0x02);
}

// An empty ID leaves the associated data at the 8-byte block number alone, while a file block has
// 24 bytes. The number is big-endian: 258 is 0x0102, so bytes 6 and 7 are 1 and 2. The differing
// length keeps a value from being accepted as a file block.
TEST_F(ContentFixture, SingleBlockValuesHaveNoFileID) {
    EXPECT_EQ(m_ce.concatAD(0, {}), Bytes(8, 0));
    EXPECT_EQ(m_ce.concatAD(258, m_id).size(), 24u);
    EXPECT_EQ(m_ce.concatAD(258, {})[6], 1);
    EXPECT_EQ(m_ce.concatAD(258, {})[7], 2);
    EXPECT_TRUE(m_ce.EncryptBlock({}, 0, {}).empty());
    // A single value may be longer than the 4096-byte block size; the largest here encrypts to
    // 65535 bytes.
    for (size_t len : {1u, 4096u, 65503u}) {
        const Bytes value = cryptocore::RandBytes(len);
        Bytes c = m_ce.EncryptBlock(value, 0, {});
        EXPECT_EQ(c.size(), len + 32);
        auto [back, err] = m_ce.DecryptBlock(c, 0, {});
        ASSERT_TRUE(err.ok()) << len;
        EXPECT_EQ(back, value);
        EXPECT_TRUE(m_ce.DecryptBlock(c, 0, m_id).err.IsAuth()) << "a value is no file block";
    }
}

struct SizeCase {
    uint64_t cipher, plain;
};

class CipherToPlain : public ContentFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(CipherToPlain, Converts) {
    EXPECT_EQ(m_ce.CipherSizeToPlainSize(GetParam().cipher), GetParam().plain);
}

// The cases sit around the boundaries. From 40 bytes, 22 remain behind the header, less than the
// 32 of overhead, so the plain size is 0; 50 is exactly header and overhead, and 51 holds the
// first plain byte. 4179 is one full block plus 33 bytes, giving 4097.
INSTANTIATE_TEST_SUITE_P(Sizes, CipherToPlain,
                         ::testing::Values(SizeCase{0, 0}, SizeCase{10, 0}, SizeCase{18, 0},
                                           SizeCase{40, 0}, SizeCase{50, 0}, SizeCase{51, 1},
                                           SizeCase{4146, 4096}, SizeCase{4179, 4097},
                                           SizeCase{18 + 2 * 4128, 8192}));

TEST_F(ContentFixture, ExplodePlainRange) {
    // Plain bytes 4000 to 4199 cross one boundary: 96 bytes finish block 0 and the other 104 start
    // block 1.
    auto r = m_ce.ExplodePlainRange(4000, 200);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].BlockNo, 0u);
    EXPECT_EQ(r[0].Skip, 4000u);
    EXPECT_EQ(r[0].Length, 96u);
    EXPECT_EQ(r[1].BlockNo, 1u);
    EXPECT_EQ(r[1].Skip, 0u);
    EXPECT_EQ(r[1].Length, 104u);
    EXPECT_TRUE(r[0].IsPartial());
    EXPECT_EQ(r[1].BlockCipherOff(), 18u + 4128);
    auto full = m_ce.ExplodePlainRange(8192, 4096);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].BlockNo, 2u);
    EXPECT_FALSE(full[0].IsPartial());
    EXPECT_EQ(full[0].BlockPlainOff(), 8192u);
    EXPECT_TRUE(m_ce.ExplodePlainRange(100, 0).empty());

    const Bytes block = Seq(100);
    // A block at the end of a file can be shorter than the range asks for: 104 bytes are wanted,
    // 100 exist.
    EXPECT_EQ(r[1].CropBlock(block).size(), 100u) << "cut at the block's end";
    EXPECT_TRUE(r[0].CropBlock(block).empty()) << "skip beyond the block";
}

TEST(FileHeader, ParseRefusals) {
    Bytes v3 = {0, 3};
    Bytes rnd = cryptocore::RandBytes(16);
    v3.insert(v3.end(), rnd.begin(), rnd.end());
    // Compares just the beginning of the message, since the hexdump goes on with the random ID.
    // rfind with position 0 can match nowhere but at the start.
    EXPECT_EQ(ParseHeader(v3).err.Message().rfind("ParseHeader: invalid version, want=2 have=3. "
                                                  "Hexdump: 0003",
                                                  0),
              0u);
    Bytes zero(18, 0);
    zero[1] = 2;
    EXPECT_EQ(ParseHeader(zero).err.Message(),
              "ParseHeader: file id is all-zero. Hexdump: 0002" + std::string(32, '0'));
    // These bytes would also give a wrong version, so the message shows that the length is checked
    // first.
    EXPECT_EQ(ParseHeader(Bytes(17, 2)).err.Message(),
              "ParseHeader: invalid length, want=18 have=17");
    Bytes packed = FileHeader{2, rnd}.Pack();
    auto [h, err] = ParseHeader(packed);
    ASSERT_TRUE(err.ok());
    EXPECT_EQ(h.ID, rnd);
    EXPECT_EQ(packed[1], 2);
}

TEST(ContentDeath, CallerBugsStop) {
    testutil::UseThreadsafeDeathTests();
    auto core = newCore(Seq(32));
    ContentEnc ce(*core, DefaultBS, false);
    EXPECT_DEATH(ce.concatAD(0, Seq(15)), "wrong fileID length: 15");
    // A buffer of foreign size must not enter the pool, where a later Get would hand it out as
    // full-sized.
    EXPECT_DEATH(ce.CReqPool.Put(Bytes(10)), "wrong len=10, want=1060896");
    EXPECT_DEATH(FileHeader{}.Pack(), "FileHeader object not properly initialized");
    // The block size must divide the largest write evenly; 1048576 / 5000 leaves a remainder.
    EXPECT_DEATH(ContentEnc(*core, 5000, false), "unaligned MAX_KERNEL_WRITE=1048576");
}

TEST(ContentPools, SizesOfTheFourPools) {
    auto core = newCore(Seq(32));
    ContentEnc ce(*core, DefaultBS, false);
    EXPECT_EQ(ce.CipherBS(), 4128u);
    EXPECT_EQ(ce.BlockOverhead(), 32u);
    EXPECT_EQ(ce.cBlockPool.Len(), 4128u);
    EXPECT_EQ(ce.pBlockPool.Len(), 4096u);
    EXPECT_EQ(ce.CReqPool.Len(), 1060896u);  // 257 cipher blocks
    EXPECT_EQ(ce.PReqPool.Len(), 1052672u);  // 1 MiB and a block
    Bytes b = ce.PReqPool.Get();
    // Shrinking keeps the capacity, so Put accepts this buffer although it refuses a fresh one of
    // 10 bytes.
    b.resize(10);
    ce.PReqPool.Put(std::move(b));
    EXPECT_EQ(ce.PReqPool.Get().size(), 1052672u) << "kept for reuse at full length";
}

TEST(ContentPools, SizedGetReusesTheBufferAndZeroesOnlyTheGrownPart) {
    auto core = newCore(Seq(32));
    ContentEnc ce(*core, DefaultBS, false);
    Bytes b = ce.CReqPool.Get(100);
    EXPECT_EQ(b.size(), 100u);
    EXPECT_EQ(b.capacity(), ce.CReqPool.Len());
    std::fill(b.begin(), b.end(), 0xAB);
    const uint8_t* storage = b.data();
    // The size at the time of Put decides what the next Get clears. Growing from 10 to 20 zeroes
    // bytes 10 to 19, while bytes 0 to 9 keep old content, so a user of a sized Get must overwrite
    // what it asked for.
    b.resize(10);
    ce.CReqPool.Put(std::move(b));
    Bytes again = ce.CReqPool.Get(20);
    ASSERT_EQ(again.size(), 20u);
    EXPECT_EQ(again.data(), storage) << "the kept buffer is handed out again";
    EXPECT_EQ(again[9], 0xAB) << "the part still in use is not cleared";
    EXPECT_EQ(again[10], 0) << "the grown part is zeroed";
    EXPECT_EQ(ce.CReqPool.Get(ce.CReqPool.Len()).size(), ce.CReqPool.Len());
}

TEST(ContentDeath, SizedGetBeyondThePoolLengthStops) {
    testutil::UseThreadsafeDeathTests();
    auto core = newCore(Seq(32));
    ContentEnc ce(*core, DefaultBS, false);
    // The pool stops instead of growing the buffer, which would reallocate it and change its
    // capacity.
    EXPECT_DEATH(ce.pBlockPool.Get(4097), "wrong len=4097, want at most 4096");
}

}  // namespace
}  // namespace cryptfs::contentenc
