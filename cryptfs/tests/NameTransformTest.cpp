/*
 * Tests how file names become stored names and back: normalisation, padding, EME encryption and
 * base64, plus the directory IV and long-name files on disk. The Names fixture supplies a
 * transform with a fixed key and IV, so results repeat between runs. A name whose encrypted form
 * is too long is stored as a hash, with the full encrypted name in a side file. The disk tests
 * therefore write the directory IV first, then the side file, and read both back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "TestUtil.h"
#include "internal/cryptocore/CryptoCore.h"
#include "internal/nametransform/DirIV.h"
#include "internal/nametransform/LongNames.h"
#include "internal/nametransform/NameTransform.h"
#include "internal/nametransform/Pad16.h"

namespace cryptfs::nametransform {
namespace {

using testutil::Seq;
using testutil::TempDir;

class Names : public ::testing::Test {
protected:
    // Must stay declared before m_nt, which is built from this core's EME cipher; members are
    // initialised in declaration order and destroyed in reverse.
    std::unique_ptr<cryptocore::CryptoCore> m_core = [] {
        auto [core, err] =
            cryptocore::CryptoCore::New(Seq(32, 11), cryptocore::BackendEvpGcm, 128, true, false);
        return std::move(core);
    }();
    NameTransform m_nt{*m_core->EMECipher(), true, true};
    const Bytes m_iv = Seq(16, 0x30);
};

// Stored lengths follow from padding to a multiple of 16 and then unpadded base64. 15 bytes pad to
// 16 and give 22 characters, while 16 pad to 32 and give 43. 175 pad to 176 and give 235, but 176
// pad to 192 and would give 256, over the usual 255-byte limit for a file name, so the hashed form
// is used. Its 61 characters are the 18 of the prefix and 43 more.
struct LengthCase {
    size_t plain;
    size_t stored;  // 61 for a long name
};

class NameLengths : public Names, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(NameLengths, StoredLengthAndRoundTrip) {
    const std::string name(GetParam().plain, 'x');
    auto [stored, err] = m_nt.EncryptAndHashName(name, m_iv);
    ASSERT_TRUE(err.ok());
    EXPECT_EQ(stored.size(), GetParam().stored);
    // The hashed form can't be decrypted, so the round trip goes through the full encrypted name.
    const std::string cipher = m_nt.EncryptName(name, m_iv);
    if (GetParam().stored == 61) {
        EXPECT_EQ(NameType(stored), LongNameContent);
        EXPECT_EQ(stored, m_nt.HashLongName(cipher));
    } else {
        EXPECT_EQ(stored, cipher);
        EXPECT_EQ(NameType(stored), LongNameNone);
    }
    auto [back, derr] = m_nt.DecryptName(cipher, m_iv);
    ASSERT_TRUE(derr.ok()) << derr.Message();
    EXPECT_EQ(back, name);
}

INSTANTIATE_TEST_SUITE_P(Lengths, NameLengths,
                         ::testing::Values(LengthCase{1, 22}, LengthCase{15, 22},
                                           LengthCase{16, 43}, LengthCase{31, 43},
                                           LengthCase{175, 235}, LengthCase{176, 61},
                                           LengthCase{255, 61}));

TEST_F(Names, FullLengthNameEncodesTo342Characters) {
    // 255 bytes pad to 256, and 256 * 8 / 6 rounds up to 342.
    EXPECT_EQ(m_nt.EncryptName(std::string(255, 'a'), m_iv).size(), 342u);
}

TEST_F(Names, TooLongBeforeOrAfterNFC) {
    EXPECT_EQ(m_nt.EncryptAndHashName(std::string(256, 'a'), m_iv).err.Errno(), ENAMETOOLONG);
    // U+0958 (3 bytes) is excluded from composition: NFC turns it into U+0915 U+093C (6 bytes).
    std::string qa;
    for (int i = 0; i < 85; i++) {
        qa += "\xe0\xa5\x98";
    }
    ASSERT_EQ(qa.size(), 255u);
    EXPECT_EQ(NormalizeNFC(qa).size(), 510u);
    // The raw name fits at 85 * 3 = 255 bytes, but its normalised form has 85 * 6 = 510. The limit
    // has to hold for the form that gets encrypted.
    EXPECT_EQ(m_nt.EncryptAndHashName(qa, m_iv).err.Errno(), ENAMETOOLONG);
}

TEST_F(Names, SixteenBytesGetAFullPaddingBlock) {
    const Bytes padded = pad16(Bytes(16, 'a'));
    ASSERT_EQ(padded.size(), 32u);
    // An aligned input gains a whole block of 16s, so the last byte is always a padding count and
    // removal is unambiguous. Five bytes get eleven bytes of value 11.
    EXPECT_EQ(Bytes(padded.begin() + 16, padded.end()), Bytes(16, 16));
    EXPECT_EQ(pad16(Bytes(5, 'a')).back(), 11);
}

TEST_F(Names, DeterministicPerDirectory) {
    const Bytes otherIV = Seq(16, 0x31);
    EXPECT_EQ(m_nt.EncryptName("report.pdf", m_iv), m_nt.EncryptName("report.pdf", m_iv));
    EXPECT_NE(m_nt.EncryptName("report.pdf", m_iv), m_nt.EncryptName("report.pdf", otherIV));
    // A wrong IV yields scrambled bytes that fail the checks after decryption. Key, IVs and name
    // are fixed, so the outcome doesn't vary by chance.
    EXPECT_TRUE(m_nt.DecryptName(m_nt.EncryptName("report.pdf", m_iv), otherIV).err.failed());
}

TEST_F(Names, DecomposedAndComposedAreOneNameListedComposed) {
    const std::string nfc = "caf\xc3\xa9";   // café, é as one code point
    const std::string nfd = "cafe\xcc\x81";  // e + combining acute accent
    // Normalisation comes before encryption, so both spellings reach the same stored name and
    // decrypt to the composed one.
    EXPECT_EQ(m_nt.EncryptName(nfd, m_iv), m_nt.EncryptName(nfc, m_iv));
    EXPECT_EQ(m_nt.DecryptName(m_nt.EncryptName(nfd, m_iv), m_iv).value, nfc);
}

TEST_F(Names, NonUtf8NameIsKeptAsItIs) {
    // 0xff and 0xfe never occur in valid UTF-8, so normalisation has to pass such a name through
    // instead of altering or rejecting it.
    const std::string raw = "bad\xff\xfe";
    EXPECT_EQ(m_nt.DecryptName(m_nt.EncryptName(raw, m_iv), m_iv).value, raw);
}

// A cipher name that decrypts to the given bytes as they stand (already padded or not).
std::string forge(const NameTransform& nt, const cryptocore::EME& eme, ByteView iv,
                  ByteView padded) {
    // Goes around EncryptName, so the bytes reach DecryptName without any normalising or padding
    // on the way.
    return nt.B64EncodeToString(eme.Encrypt(iv, padded));
}

TEST_F(Names, InvalidCipherNamesAreBadMessages) {
    const auto& eme = *m_core->EMECipher();
    EXPECT_EQ(m_nt.DecryptName("", m_iv).err.Errno(), EBADMSG);
    // Valid base64, but 20 bytes are not whole cipher blocks.
    EXPECT_EQ(m_nt.DecryptName(m_nt.B64EncodeToString(Seq(20)), m_iv).err.Errno(), EBADMSG);
    // These decrypt and unpad correctly, so the name itself must be refused: a slash, a NUL or a
    // dot entry can't be a directory entry's own name. The explicit length 3 keeps the literal
    // from ending at its NUL.
    for (const std::string& bad :
         std::vector<std::string>{"a/b", std::string("a\0b", 3), ".", ".."}) {
        EXPECT_EQ(m_nt.DecryptName(forge(m_nt, eme, m_iv, pad16(AsBytes(bad))), m_iv).err.Errno(),
                  EBADMSG)
            << bad;
    }
    // Decrypts to a last byte of 0, which is not a possible padding length.
    EXPECT_EQ(m_nt.DecryptName(forge(m_nt, eme, m_iv, Bytes(16, 0)), m_iv).err.Errno(), EBADMSG);
    Error b64 = m_nt.DecryptName("abc*def", m_iv).err;
    EXPECT_EQ(b64.Message(), "illegal base64 data at input byte 3");
    // Broken base64 carries no errno, unlike the EBADMSG cases above, so callers can't rely on
    // Errno() alone to detect failure.
    EXPECT_EQ(b64.Errno(), 0);
}

struct PadCase {
    Bytes data;
    const char* error;
};

class UnPad : public ::testing::TestWithParam<PadCase> {};

TEST_P(UnPad, RefusesBrokenPadding) {
    EXPECT_EQ(unPad16(GetParam().data).err.Message(), GetParam().error);
}

// Takes the vector by value and edits that copy; it must not be empty.
Bytes withLast(Bytes b, uint8_t last) {
    b.back() = last;
    return b;
}

// The cases run from size checks to content checks. Sixteen bytes of 16 are well-formed padding
// but would leave an empty name, so they are refused too. With a last byte of 3, positions 13 to
// 15 must all be 3, and the 'a' at 13 is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnPad,
    ::testing::Values(PadCase{{}, "Empty input"}, PadCase{Bytes(15, 1), "Unaligned size"},
                      PadCase{Bytes(16, 0), "Padding cannot be zero-length"},
                      PadCase{withLast(Bytes(16, 'a'), 17), "Padding too long, padLen=17 > 16"},
                      PadCase{Bytes(16, 16), "Padding too long, padLen=16 >= 16"},
                      PadCase{withLast(Bytes(16, 'a'), 3), "Padding byte at i=13 is invalid"}));

TEST(Base64, UrlSafeStrictAndPaddedForms) {
    Base64 raw(false), padded(true);
    // The first three bytes split into the values 62, 63, 62, 63, which are the two characters
    // where the URL-safe and standard alphabets differ. The fourth byte leaves a group that needs
    // padding.
    const Bytes data = {0xfb, 0xff, 0xbf, 0x01};
    EXPECT_EQ(raw.Encode(data), "-_-_AQ");
    EXPECT_EQ(padded.Encode(data), "-_-_AQ==");
    EXPECT_EQ(raw.Decode("-_-_AQ").value, data);
    EXPECT_EQ(padded.Decode("-_-_AQ==").value, data);
    EXPECT_TRUE(raw.Decode("-_-_AQ==").err.failed());
    EXPECT_TRUE(padded.Decode("-_-_AQ").err.failed());
    // Q is 010000 and R is 010001: the low four bits lie beyond the last byte. Accepting them
    // would let several stored names decode to one name.
    EXPECT_TRUE(raw.Decode("-_-_AR").err.failed()) << "spare bits set";
    EXPECT_TRUE(raw.Decode("+/+/").err.failed()) << "standard alphabet";
    // A fifth character carries just 6 bits, too few for a byte.
    EXPECT_TRUE(raw.Decode("AAAAA").err.failed());
    EXPECT_TRUE(raw.Decode("").value.empty());
}

TEST(NameKinds, Classification) {
    EXPECT_EQ(NameType("abcdef"), LongNameNone);
    EXPECT_EQ(NameType("cofferix.longname.xyz"), LongNameContent);
    // The suffix has to be checked as well as the prefix, or a side file would be taken for an
    // encrypted entry.
    EXPECT_EQ(NameType("cofferix.longname.xyz.name"), LongNameFilename);
    EXPECT_TRUE(IsLongContent("cofferix.longname.xyz"));
    EXPECT_FALSE(IsLongContent("cofferix.longname.xyz.name"));
    EXPECT_EQ(Dir("a/b/c"), "a/b");
    // A path without a slash gives an empty string, not "." as POSIX dirname does.
    EXPECT_EQ(Dir("a"), "");
    EXPECT_EQ(Dir(""), "");
}

void writeFile(const std::filesystem::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t modeOf(const std::filesystem::path& p) {
    struct stat st {};
    // lstat looks at a symlink itself rather than its target, and the mask strips the file type so
    // that just the permission bits are compared.
    EXPECT_EQ(lstat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
}

TEST(DirIV, WrittenOnceAndReadBack) {
    TempDir dir;
    ASSERT_TRUE(WriteDirIVAt(dir.dirfd()).ok());
    const auto file = dir.path() / "_locker.diriv";
    EXPECT_EQ(std::filesystem::file_size(file), 16u);
    EXPECT_EQ(modeOf(file), 0440u);
    const std::string before = readFile(file);
    auto [iv, err] = ReadDirIVAt(dir.dirfd());
    ASSERT_TRUE(err.ok());
    EXPECT_EQ(std::string(iv.begin(), iv.end()), before);

    // A second write must fail and leave the file untouched: with a new IV, the names already
    // encrypted in that directory could no longer be decrypted.
    EXPECT_EQ(WriteDirIVAt(dir.dirfd()).Errno(), EEXIST);
    EXPECT_EQ(readFile(file), before);
}

struct BadIV {
    const char* name;
    std::string content;
    const char* error;
};

class DirIVRefusal : public ::testing::TestWithParam<BadIV> {};

TEST_P(DirIVRefusal, IsRefused) {
    TempDir dir;
    writeFile(dir.path() / "_locker.diriv", GetParam().content);
    EXPECT_EQ(ReadDirIVAt(dir.dirfd()).err.Message(), GetParam().error);
}

// The length must be exactly 16; a 17-byte file is refused, not cut to its first 16 bytes. The
// all-zero case has the right length, so its content is what gets it refused.
INSTANTIATE_TEST_SUITE_P(
    Files, DirIVRefusal,
    ::testing::Values(BadIV{"AllZero", std::string(16, '\0'), "diriv is all-zero"},
                      BadIV{"Short", std::string(15, 'a'), "wanted 16 bytes, got 15"},
                      BadIV{"Long", std::string(17, 'a'), "wanted 16 bytes, got 17"},
                      BadIV{"Empty", "", "wanted 16 bytes, got 0"}),
    [](const auto& info) { return info.param.name; });

TEST(DirIV, MissingOrSymlinkedFile) {
    TempDir dir;
    EXPECT_EQ(ReadDirIVAt(dir.dirfd()).err.Errno(), ENOENT);
    // The target holds an acceptable IV, so the refusal can come from nothing but the symlink.
    writeFile(dir.path() / "elsewhere", std::string(16, 'a'));
    std::filesystem::create_symlink("elsewhere", dir.path() / "_locker.diriv");
    EXPECT_EQ(ReadDirIVAt(dir.dirfd()).err.Errno(), ELOOP);
}

TEST_F(Names, LongNameCreatesItsSideFile) {
    TempDir dir;
    ASSERT_TRUE(WriteDirIVAt(dir.dirfd()).ok());
    const Bytes iv = ReadDirIVAt(dir.dirfd()).value;
    const std::string plain(200, 'L');
    // 200 bytes pad to 208 and encode to 278 characters, which forces the hashed form.
    const std::string longName = m_nt.EncryptAndHashName(plain, iv).value;
    ASSERT_TRUE(IsLongContent(longName));
    // The path has leading directories, and the content check below shows that just its last
    // component is encrypted, under the IV stored in that directory.
    ASSERT_TRUE(m_nt.WriteLongNameAt(dir.dirfd(), longName, "some/dir/" + plain).ok());

    const auto side = dir.path() / (longName + ".name");
    // 61 characters plus the 5 of ".name".
    EXPECT_EQ(side.filename().string().size(), 66u);
    EXPECT_EQ(modeOf(side), 0400u);
    EXPECT_EQ(readFile(side), m_nt.EncryptName(plain, iv));
    auto [stored, err] = ReadLongNameAt(dir.dirfd(), longName);
    ASSERT_TRUE(err.ok());
    EXPECT_EQ(m_nt.DecryptName(stored, iv).value, plain);

    // An existing side file is not overwritten; it has to be deleted before the name can be
    // written again.
    EXPECT_EQ(m_nt.WriteLongNameAt(dir.dirfd(), longName, plain).Errno(), EEXIST);
    EXPECT_TRUE(DeleteLongNameAt(dir.dirfd(), longName).ok());
    EXPECT_FALSE(std::filesystem::exists(side));
    EXPECT_EQ(DeleteLongNameAt(dir.dirfd(), longName).Errno(), ENOENT);
}

TEST_F(Names, LongNameNeedsTheDirectoryIV) {
    TempDir dir;
    EXPECT_EQ(m_nt.WriteLongNameAt(dir.dirfd(), "cofferix.longname.x", "n").Errno(), ENOENT);
    // The missing IV must be noticed before the side file is created, so that a failure leaves
    // nothing behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "cofferix.longname.x.name"));
}

TEST(LongNameFile, EmptyOrOversizedIsRefused) {
    TempDir dir;
    writeFile(dir.path() / "cofferix.longname.a.name", "");
    writeFile(dir.path() / "cofferix.longname.b.name", std::string(345, 'b'));
    // 344 is the length of 256 bytes in padded base64, the longest encrypted name; unpadded it
    // would be 342. The files of 344 and 345 bytes test both sides of the limit.
    writeFile(dir.path() / "cofferix.longname.c.name", std::string(344, 'c'));
    EXPECT_EQ(ReadLongNameAt(dir.dirfd(), "cofferix.longname.a").err.Message(),
              "ReadLongName: empty file");
    EXPECT_EQ(ReadLongNameAt(dir.dirfd(), "cofferix.longname.b").err.Message(),
              "ReadLongName: size=345 > limit=344");
    EXPECT_EQ(ReadLongNameAt(dir.dirfd(), "cofferix.longname.c").value, std::string(344, 'c'));
}

TEST_F(Names, AttributeNameIVIsSixteenPrintableBytes) {
    for (char c : xattrNameIV) {
        // The bounds are those of printable ASCII, from space to tilde.
        EXPECT_TRUE(c >= 0x20 && c < 0x7f);
    }
    const std::string stored = m_nt.EncryptName("user.comment", AsBytes(xattrNameIV));
    EXPECT_EQ(m_nt.DecryptName(stored, AsBytes(xattrNameIV)).value, "user.comment");
}

}  // namespace
}  // namespace cryptfs::nametransform
