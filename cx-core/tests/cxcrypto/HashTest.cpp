#include <gtest/gtest.h>

#include "cxcrypto/Hash.h"
#include "cxcrypto/Helper.h"
#include "support/Bytes.h"
#include "support/ExpectThrow.h"
#include "support/TempDir.h"

namespace {

using cxcrypto::CryptoException;

struct DigestCase {
    std::string input;
    std::string sha1;
    std::string md5;
};

class Digests : public testing::TestWithParam<DigestCase> {};

// SHA-1 vectors of FIPS 180 / RFC 3174 (section 7.3); MD5 vectors of RFC 1321 (appendix A.5).
TEST_P(Digests, MatchPublishedVectors) {
    const auto& c = GetParam();
    EXPECT_EQ(cxcrypto::sha1::calculateSha1(cxtest::bytes(c.input)).toHexString(), c.sha1);
    EXPECT_EQ(
        cxcrypto::helper::toHexString(cxcrypto::md5::calculateMd5(cxtest::bytes(c.input)).span()),
        c.md5);
}

INSTANTIATE_TEST_SUITE_P(
    Published, Digests,
    testing::Values(DigestCase{"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
                               "d41d8cd98f00b204e9800998ecf8427e"},
                    DigestCase{"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
                               "900150983cd24fb0d6963f7d28e17f72"},
                    DigestCase{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                               "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
                               "8215ef0796a20bcaaae116d3876c664a"},
                    DigestCase{"message digest", "c12252ceda8be8994d5fa0290a47231c1d16aae3",
                               "f96b697d7cb7938d525a2f31aaf161d0"}));

TEST(HashCalculator, PiecesGiveTheSameDigestAsTheWhole) {
    cxcrypto::hash::HashCalculator<cxcrypto::Sha1Digest> pieces;
    for (std::string_view part : {"a", "", "b", "c"}) {
        pieces.update(cxtest::bytes(part));
    }
    EXPECT_EQ(pieces.finalize(), cxcrypto::sha1::calculateSha1(cxtest::bytes("abc")));
}

TEST(HashCalculator, UseAfterFinalizeFails) {
    cxcrypto::hash::HashCalculator<cxcrypto::Sha1Digest> sha1;
    sha1.finalize();
    EXPECT_CX_THROW(sha1.update(cxtest::bytes("x")), CryptoException, CryptoException::Sha1Failed,
                    "SHA1 calculation is already finalized");
    EXPECT_CX_THROW(sha1.finalize(), CryptoException, CryptoException::Sha1Failed,
                    "SHA1 calculation is already finalized");
    cxcrypto::hash::HashCalculator<cxcrypto::Md5Digest> md5;
    md5.finalize();
    EXPECT_CX_THROW(md5.finalize(), CryptoException, CryptoException::Md5Failed,
                    "MD5 calculation is already finalized");
    try {
        sha1.update({});
    } catch (const CryptoException& e) {
        EXPECT_EQ(e.errorCode(), 102012u);
    }
}

TEST(Sha1, OfAFileReadInChunks) {
    cxtest::TempDir dir;
    std::string content;
    for (int i = 0; i < 50000; ++i) {  // over three chunks, not a multiple of their size
        content.push_back(static_cast<char>(i * 31));
    }
    cxtest::writeFile(dir.path() / "f", content);
    EXPECT_EQ(cxcrypto::sha1::calculateSha1(dir.path() / "f"),
              cxcrypto::sha1::calculateSha1(cxtest::bytes(content)));
    cxtest::writeFile(dir.path() / "empty", "");
    EXPECT_EQ(cxcrypto::sha1::calculateSha1(dir.path() / "empty").toHexString(),
              "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(Sha1, AFileThatCannotBeReadGivesNoDigest) {
    cxtest::TempDir dir;
    EXPECT_THROW(cxcrypto::sha1::calculateSha1(dir.path() / "missing"), CryptoException);
    EXPECT_THROW(cxcrypto::sha1::calculateSha1(dir.path()), CryptoException);  // a folder
}

TEST(Sha1, PrefixedTextForm) {
    const auto digest = cxcrypto::sha1::calculateSha1(cxtest::bytes("abc"));
    const std::string text = cxcrypto::sha1::addSha1Prefix(digest);
    EXPECT_EQ(text, "SHA1:a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(cxcrypto::sha1::parseSha1Prefix(text), digest);
    EXPECT_EQ(cxcrypto::sha1::parseSha1Prefix(text.substr(5)), digest);
    EXPECT_CX_THROW(cxcrypto::sha1::parseSha1Prefix("sha1:" + text.substr(5)), CryptoException,
                    CryptoException::InvalidHexLength, "Invalid length of hex string");
    EXPECT_CX_THROW(cxcrypto::sha1::parseSha1Prefix("SHA1:"), CryptoException,
                    CryptoException::InvalidHexLength, "Invalid length of hex string");
    EXPECT_CX_THROW(cxcrypto::sha1::parseSha1Prefix("SHA1:" + std::string(39, '0') + "x"),
                    CryptoException, CryptoException::InvalidHexByte, "Invalid byte in hex string");
}

}  // namespace
