/*
 * Exercises AES-GCM encryption and decryption through each form the tests need: whole buffers,
 * chunk-wise wrappers, files, streams and a queue filled by a producer. Published vectors fix the
 * expected bytes first; later tests then use the one-shot result as the reference for the other
 * forms. The failure tests alter one input at a time and check the error as well as what is left
 * on disk. Keys, IVs and data come from fixed helpers, so separate calls within a test get equal
 * input.
 */
#include <gtest/gtest.h>

#include <thread>

#include "cxcrypto/AesGcm.h"
#include "cxcrypto/CryptoException.h"
#include "cxcrypto/Helper.h"
#include "support/Bytes.h"
#include "support/ExpectThrow.h"
#include "support/TempDir.h"

namespace {

namespace aes = cxcrypto::aesgcm;
using cxcrypto::Aes128Key;
using cxcrypto::Aes256Key;
using cxcrypto::CryptoException;
using cxtest::fromHex;

// The hex text must not decode to more bytes than a Tag holds, since std::copy does not check the
// target's size.
aes::Tag tagOf(const std::string& hex) {
    aes::Tag tag{};
    const auto bytes = fromHex(hex);
    std::copy(bytes.begin(), bytes.end(), tag.begin());
    return tag;
}

// All fields but name are hex text, two digits a byte. The name becomes part of the test name, so
// it must be unique and made of characters GoogleTest accepts there.
struct Vector {
    std::string name;
    std::string key, iv, plain, cipher, tag;
};

// Test cases 1-3 (AES-128) and 13-15 (AES-256) of McGrew and Viega, "The Galois/Counter Mode
// of Operation (GCM)", the vectors NIST SP 800-38D refers to; none uses additional data.
const std::string kP3 =
    "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b5"
    "25b16aedf5aa0de657ba637b391aafd255";
// Defined after kP3 because globals of one source file are initialised in order and the entries
// copy that string. The 24 digits of each IV make 12 bytes; an empty plain text leaves only the
// tag to compare.
const std::vector<Vector> kVectors{
    {"Aes128Case1", std::string(32, '0'), std::string(24, '0'), "", "",
     "58e2fccefa7e3061367f1d57a4e7455a"},
    {"Aes128Case2", std::string(32, '0'), std::string(24, '0'), std::string(32, '0'),
     "0388dace60b6a392f328c2b971b2fe78", "ab6e47d42cec13bdf53a67b21257bddf"},
    {"Aes128Case3", "feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888", kP3,
     "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e21d514b25466931c7d8f6a5aac84a"
     "a051ba30b396a0aac973d58e091473f5985",
     "4d5c2af327cd64a62cf35abd2ba6fab4"},
    {"Aes256Case13", std::string(64, '0'), std::string(24, '0'), "", "",
     "530f8afbc74536b9a963b4f1c4cb738b"},
    {"Aes256Case14", std::string(64, '0'), std::string(24, '0'), std::string(32, '0'),
     "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
    {"Aes256Case15", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
     "cafebabefacedbaddecaf888", kP3,
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828"
     "838c5f61e6393ba7a0abcc9f662898015ad",
     "b094dac5d93471bdec1a502270e3cc6c"},
};

class AesGcmVectors : public testing::TestWithParam<Vector> {};

// Runs one vector through the one-shot call, the streaming encryptor and the streaming decryptor,
// all of which must agree.
template <typename Key>
void checkVector(const Vector& v) {
    const Key key = Key::fromBytes(fromHex(v.key));
    const auto iv = fromHex(v.iv);
    const auto plain = fromHex(v.plain);
    aes::EncryptionResult result;
    // The branch not taken is discarded for the given Key, so each call only has to compile with
    // its own key type.
    if constexpr (std::is_same_v<Key, Aes128Key>) {
        result = aes::encrypt128(key, iv, plain);
    } else {
        result = aes::encrypt256(key, iv, plain);
    }
    EXPECT_EQ(cxcrypto::helper::toHexString(result.data), v.cipher);
    EXPECT_EQ(result.tag, tagOf(v.tag));
    // The digest covers the plain text, not the cipher text.
    EXPECT_EQ(result.sha1, cxcrypto::sha1::calculateSha1(plain));

    // Streamed in uneven chunks, both ways.
    aes::AesEncWrapper<Key> encryptor(key, iv);
    std::vector<std::byte> streamed;
    // The position decides the chunk size: 64 bytes are cut into 7, 13, 7, 13, 7, 13 and 4. No cut
    // before the end falls on a 16-byte block border, so the wrapper has to carry a partly used
    // block from call to call. An empty text skips the loop and is only finalised.
    for (std::size_t at = 0; at < plain.size();) {
        const std::size_t n = std::min<std::size_t>(at % 2 == 0 ? 7 : 13, plain.size() - at);
        const auto part = encryptor.encrypt(std::span(plain).subspan(at, n));
        streamed.insert(streamed.end(), part.begin(), part.end());
        at += n;
    }
    const aes::FinalizationResult final = encryptor.finalizeEncryption();
    EXPECT_EQ(streamed, result.data);
    EXPECT_EQ(final.tag, result.tag);
    EXPECT_EQ(final.sha1, result.sha1);

    aes::AesDecWrapper<Key> decryptor(key, iv);
    std::vector<std::byte> back;
    // Other cuts than on the way in: 64 bytes become twelve chunks of 5 and one of 4, since chunk
    // borders must not matter to the result.
    for (std::size_t at = 0; at < streamed.size(); at += 5) {
        const auto part = decryptor.decrypt(
            std::span(streamed).subspan(at, std::min<std::size_t>(5, streamed.size() - at)));
        back.insert(back.end(), part.begin(), part.end());
    }
    // The tag is compared only here, so the bytes handed out by decrypt() before this call are not
    // yet authenticated.
    EXPECT_NO_THROW(decryptor.finalizeDecryption(result.tag));
    EXPECT_EQ(back, plain);
}

TEST_P(AesGcmVectors, EncryptWholeAndStreamed) {
    // 32 hex digits are a 16-byte key, hence AES-128; the other vectors have 64 digits.
    if (GetParam().key.size() == 32) {
        checkVector<Aes128Key>(GetParam());
    } else {
        checkVector<Aes256Key>(GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Published, AesGcmVectors, testing::ValuesIn(kVectors),
                         [](const testing::TestParamInfo<Vector>& info) {
                             // Gives names such as
                             // Published/AesGcmVectors.EncryptWholeAndStreamed/Aes128Case1 in
                             // place of a bare index.
                             return info.param.name;
                         });

// Byte i is seed + i, so the default key runs from 1 to 32 and repeated calls return equal keys.
Aes256Key key256(std::uint8_t seed = 1) {
    Aes256Key key;
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::byte>(seed + i);
    }
    return key;
}

// Longer than the 12 bytes of the published vectors. GCM uses a 12-byte IV directly but hashes one
// of another length into its starting counter, so these tests take that other path.
std::vector<std::byte> sixteenByteIv() {
    return fromHex("000102030405060708090a0b0c0d0e0f");
}

std::vector<std::byte> pattern(std::size_t n) {
    std::vector<std::byte> data(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The cast keeps the low 8 bits: the data starts 7, 138, 13, 144. As 131 is odd, the first
        // 256 bytes are all different, so shifted or swapped bytes show up in a comparison.
        data[i] = static_cast<std::byte>(i * 131 + 7);
    }
    return data;
}

TEST(AesGcm, EmptyPlaintextGivesEmptyDataAndTheEmptyDigest) {
    const auto result = aes::encrypt256(key256(), sixteenByteIv(), {});
    EXPECT_TRUE(result.data.empty());
    // The well-known SHA-1 of no input.
    EXPECT_EQ(result.sha1.toHexString(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // Even without data the tag has to match for the decryption to succeed.
    EXPECT_TRUE(aes::decrypt256(key256(), sixteenByteIv(), {{}, result.tag}).empty());
}

// The parameter selects which part of the input is altered, see the switch.
class AesGcmTamper : public testing::TestWithParam<int> {};

TEST_P(AesGcmTamper, AnyFlippedBitFailsAuthentication) {
    const auto plain = pattern(100);
    const auto result = aes::encrypt256(key256(), sixteenByteIv(), plain);
    aes::DataTagPair input{result.data, result.tag};
    auto key = key256();
    auto iv = sixteenByteIv();
    switch (GetParam()) {
        case 0:
            input.data[0] ^= std::byte{1};
            break;
        case 1:
            // Index 99 is the last of the 100 bytes.
            input.data[99] ^= std::byte{0x80};
            break;
        case 2:
            input.tag[15] ^= std::byte{1};
            break;
        case 3:
            key[0] ^= std::byte{1};
            break;
        case 4:
            iv[15] ^= std::byte{1};
            break;
        case 5:
            // Shortens the data instead of flipping a bit; the tag also covers the length.
            input.data.pop_back();
            break;
    }
    EXPECT_CX_THROW(aes::decrypt256(key, iv, input), CryptoException,
                    CryptoException::AesDecryptionFailed,
                    "Failed to authenticate AES256 decrypted plain text");
    // Decrypts a second time to look at the numeric code itself; a call that does not throw is
    // already reported by the check above.
    try {
        aes::decrypt256(key, iv, input);
    } catch (const CryptoException& e) {
        EXPECT_EQ(e.errorCode(), 102011u);
    }
}

std::string tamperName(const testing::TestParamInfo<int>& info) {
    // Indexed by the parameter, so the order must follow the switch. A new case needs an entry
    // here and a higher end of the range below.
    static const char* const kNames[] = {"FirstByte", "LastByte", "Tag",
                                         "WrongKey",  "WrongIv",  "Truncated"};
    return kNames[info.param];
}

// The end of Range is exclusive: the parameters are 0 to 5.
INSTANTIATE_TEST_SUITE_P(Cases, AesGcmTamper, testing::Range(0, 6), tamperName);

TEST(AesGcm, Aes128TamperNamesItsSize) {
    const Aes128Key key = Aes128Key::fromBytes(fromHex("feffe9928665731c6d6a8f9467308308"));
    auto result = aes::encrypt128(key, sixteenByteIv(), pattern(20));
    // Altering the tag alone is enough; the data and key stay right.
    result.tag[0] ^= std::byte{1};
    EXPECT_CX_THROW(aes::decrypt128(key, sixteenByteIv(), {result.data, result.tag}),
                    CryptoException, CryptoException::AesDecryptionFailed,
                    "Failed to authenticate AES128 decrypted plain text");
}

// Both directions give the same text but different error codes, one for encryption and one for
// decryption.
TEST(AesGcm, AnEmptyIvIsRefused) {
    EXPECT_CX_THROW(aes::encrypt256(key256(), {}, pattern(4)), CryptoException,
                    CryptoException::AesEncryptionFailed, "Failed to set AES256 IV length");
    EXPECT_CX_THROW(aes::decrypt256(key256(), {}, {pattern(4), {}}), CryptoException,
                    CryptoException::AesDecryptionFailed, "Failed to set AES256 IV length");
}

// The parameter is the size of the plain file in bytes.
class AesGcmFiles : public testing::TestWithParam<std::size_t> {};

TEST_P(AesGcmFiles, FileToFileMatchesOneShotAndDecryptsBack) {
    cxtest::TempDir dir;
    const auto plain = pattern(GetParam());
    cxtest::writeFile(dir.path() / "plain", cxtest::text(plain));
    const auto fileResult =
        aes::encrypt256(key256(), sixteenByteIv(), dir.path() / "plain", dir.path() / "cipher");
    const auto oneShot = aes::encrypt256(key256(), sixteenByteIv(), plain);
    // The cipher file holds the encrypted data alone. The tag is only in the returned result, so a
    // caller has to keep it to be able to decrypt.
    EXPECT_EQ(cxtest::readFile(dir.path() / "cipher"), cxtest::text(oneShot.data));
    EXPECT_EQ(fileResult.tag, oneShot.tag);
    EXPECT_EQ(fileResult.sha1, cxcrypto::sha1::calculateSha1(plain));

    // This form returns the SHA-1 of what it decrypted, which lets a caller check the content
    // without reading the file again.
    const auto backSha1 = aes::decrypt256(key256(), sixteenByteIv(), fileResult.tag,
                                          dir.path() / "cipher", dir.path() / "back");
    EXPECT_EQ(cxtest::readFile(dir.path() / "back"), cxtest::text(plain));
    EXPECT_EQ(backSha1, fileResult.sha1);
}

// File to memory: the whole file when the bound is above its size, else only its first bytes.
TEST_P(AesGcmFiles, FileToMemoryMatchesOneShotOfItsStart) {
    cxtest::TempDir dir;
    const auto plain = pattern(GetParam());
    cxtest::writeFile(dir.path() / "plain", cxtest::text(plain));
    // For 16384 bytes the bounds are 16385, 16384 and 8192; for an empty file they are 1, 0 and 0.
    for (const std::size_t bound : {GetParam() + 1, GetParam(), GetParam() / 2}) {
        SCOPED_TRACE(bound);
        // The callback replaces the content instead of appending, so the comparison holds only if
        // the last call passes everything read, not just a final piece.
        std::vector<std::byte> seen;
        const auto inMemory = aes::encrypt256(
            key256(), sixteenByteIv(), dir.path() / "plain", bound,
            [&](std::span<const std::byte> read) { seen.assign(read.begin(), read.end()); });
        // The minimum is needed because first() must not be asked for more than the span holds.
        const auto start = std::span(plain).first(std::min(bound, plain.size()));
        const auto oneShot = aes::encrypt256(key256(), sixteenByteIv(), start);
        EXPECT_EQ(seen, std::vector<std::byte>(start.begin(), start.end()));
        EXPECT_EQ(inMemory.data, oneShot.data);
        EXPECT_EQ(inMemory.tag, oneShot.tag);
        EXPECT_EQ(inMemory.sha1, oneShot.sha1);
    }
}

// Empty, one byte, just below and exactly 16384, and three times that with and without a rest of 5
// bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, AesGcmFiles,
                         testing::Values(0, 1, 16383, 16384, 3 * 16384, 3 * 16384 + 5));

// The path form removes its output when the tag does not match, unlike the stream form tested
// further down.
TEST(AesGcm, AFileThatDoesNotAuthenticateLeavesNoOutput) {
    cxtest::TempDir dir;
    cxtest::writeFile(dir.path() / "plain", cxtest::text(pattern(40000)));
    auto result =
        aes::encrypt256(key256(), sixteenByteIv(), dir.path() / "plain", dir.path() / "cipher");
    result.tag[3] ^= std::byte{4};
    EXPECT_CX_THROW(aes::decrypt256(key256(), sixteenByteIv(), result.tag, dir.path() / "cipher",
                                    dir.path() / "back"),
                    CryptoException, CryptoException::AesDecryptionFailed,
                    "Failed to authenticate AES256 decrypted plain text");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "back"));
}

// Covers a missing source, a missing target folder and a directory as source, for the file form
// and then for the bounded in-memory form. A source that cannot be read must not leave an output
// file behind.
TEST(AesGcm, MissingFilesFailWithoutATag) {
    cxtest::TempDir dir;
    EXPECT_THROW(
        aes::encrypt256(key256(), sixteenByteIv(), dir.path() / "none", dir.path() / "out"),
        CryptoException);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out"));
    cxtest::writeFile(dir.path() / "plain", "x");
    EXPECT_THROW(
        aes::encrypt256(key256(), sixteenByteIv(), dir.path() / "plain", dir.path() / "no" / "out"),
        CryptoException);
    EXPECT_THROW(aes::encrypt256(key256(), sixteenByteIv(), dir.path(), dir.path() / "out"),
                 CryptoException);
    EXPECT_THROW(aes::encrypt256(key256(), sixteenByteIv(), dir.path() / "none", 10),
                 CryptoException);
    EXPECT_THROW(aes::encrypt256(key256(), sixteenByteIv(), dir.path(), 10), CryptoException);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out"));
}

TEST(AesGcm, StreamToStreamWritesEverythingBeforeAWrongKeyIsNoticed) {
    cxtest::TempDir dir;
    const auto plain = pattern(20000);
    const auto result = aes::encrypt128(
        Aes128Key::fromBytes(fromHex("00112233445566778899aabbccddeeff")), sixteenByteIv(), plain);
    cxtest::writeFile(dir.path() / "cipher", cxtest::text(result.data));
    // The streams are temporaries, destroyed at the end of this statement, so the output is
    // flushed and closed before it is read back.
    aes::decrypt128(Aes128Key::fromBytes(fromHex("00112233445566778899aabbccddeeff")),
                    sixteenByteIv(), result.tag,
                    std::ifstream(dir.path() / "cipher", std::ios::binary),
                    std::ofstream(dir.path() / "back", std::ios::binary));
    EXPECT_EQ(cxtest::readFile(dir.path() / "back"), cxtest::text(plain));

    EXPECT_CX_THROW(
        aes::decrypt128(Aes128Key::fromBytes(fromHex("ffffffffffffffffffffffffffffffff")),
                        sixteenByteIv(), result.tag,
                        std::ifstream(dir.path() / "cipher", std::ios::binary),
                        std::ofstream(dir.path() / "wrong", std::ios::binary)),
        CryptoException, CryptoException::AesDecryptionFailed,
        "Failed to authenticate AES128 decrypted plain text");
    // All 20000 bytes were written before the tag was compared. A caller of the stream form
    // therefore has to discard the output itself when the call throws.
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "wrong"), plain.size());
}

TEST(AesGcm, QueueToStreamTakesChunksInOrderEvenFromAFinishedProducer) {
    cxtest::TempDir dir;
    const auto plain = pattern(3000);
    const auto result = aes::encrypt256(key256(), sixteenByteIv(), plain);
    auto queue = std::make_shared<aes::ChunkQueue>();
    std::promise<void> done;
    // GCM adds no padding, so the cipher text also has 3000 bytes and splits into three full
    // chunks.
    for (std::size_t at = 0; at < 3000; at += 1000) {
        queue->push(
            std::vector<std::byte>(result.data.begin() + at, result.data.begin() + at + 1000));
    }
    // A ready future means that no more chunks will come, not that the queue is empty: the
    // consumer still has to drain it.
    done.set_value();  // finished before the consumer starts
    aes::decrypt256(key256(), sixteenByteIv(), result.tag, queue,
                    std::ofstream(dir.path() / "out", std::ios::binary), done.get_future().share());
    EXPECT_EQ(cxtest::readFile(dir.path() / "out"), cxtest::text(plain));
}

TEST(AesGcm, QueueToStreamFollowsARunningProducer) {
    cxtest::TempDir dir;
    // Keep the size a multiple of 1000, as the producer always copies 1000 bytes from its
    // position.
    const auto plain = pattern(64 * 1000);
    const auto result = aes::encrypt256(key256(), sixteenByteIv(), plain);
    auto queue = std::make_shared<aes::ChunkQueue>();
    // The task uses result by reference. The last future of a std::async task waits for it on
    // destruction, and producer is declared after result, so result outlives the task even if the
    // decryption throws.
    std::shared_future<void> producer =
        std::async(std::launch::async, [&, queue] {
            for (std::size_t at = 0; at < result.data.size(); at += 1000) {
                queue->push(std::vector<std::byte>(result.data.begin() + at,
                                                   result.data.begin() + at + 1000));
            }
        }).share();
    aes::decrypt256(key256(), sixteenByteIv(), result.tag, queue,
                    std::ofstream(dir.path() / "out", std::ios::binary), producer);
    EXPECT_EQ(cxtest::readFile(dir.path() / "out"), cxtest::text(plain));
}

TEST(AesGcm, AFailingProducerIsRaisedInsteadOfAnAuthenticationError) {
    cxtest::TempDir dir;
    auto queue = std::make_shared<aes::ChunkQueue>();
    // A partial download: these bytes do not belong to the tag, so without the producer's error
    // the call would end in an authentication failure that hides the cause.
    queue->push(pattern(10));
    std::promise<void> done;
    done.set_exception(std::make_exception_ptr(std::runtime_error("download failed")));
    try {
        aes::decrypt256(key256(), sixteenByteIv(), aes::Tag{}, queue,
                        std::ofstream(dir.path() / "out", std::ios::binary),
                        done.get_future().share());
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        // The text shows that the producer's own exception came through.
        EXPECT_STREQ(e.what(), "download failed");
    }
}

}  // namespace
