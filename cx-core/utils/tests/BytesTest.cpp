#include <gtest/gtest.h>

#include "cxcrypto/CryptoException.h"
#include "cxutils/Bytes.h"
#include "support/ExpectThrow.h"

namespace {

using cxcore::utils::addSha1Prefix;
using cxcore::utils::parseSha1Prefix;

const std::string kDigits = "a9993e364706816aba3e25717850c26c9cd0d89d";  // SHA-1 of "abc"

std::string upper(std::string text) {
    for (auto& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

TEST(Bytes, ConversionsCopyByteForByte) {
    const std::vector<std::uint8_t> plain{0, 1, 0x7f, 0x80, 0xff};
    const auto bytes = cxcore::utils::toByteArray(plain);
    ASSERT_EQ(bytes.size(), plain.size());
    EXPECT_EQ(bytes[4], std::byte{0xff});
    EXPECT_EQ(cxcore::utils::toCharArray(bytes), plain);
    EXPECT_TRUE(cxcore::utils::toByteArray({}).empty());
}

TEST(Sha1Text, ZeroDigestIsPrefixAndFortyZeros) {
    EXPECT_EQ(addSha1Prefix(cxcrypto::Sha1Digest()), "SHA1:" + std::string(40, '0'));
}

TEST(Sha1Text, ParsesPrefixedUpperCaseAndBareDigits) {
    const auto expected = parseSha1Prefix(kDigits);
    EXPECT_EQ(addSha1Prefix(expected), "SHA1:" + kDigits);
    EXPECT_EQ(parseSha1Prefix("SHA1:" + upper(kDigits)), expected);
}

TEST(Sha1Text, WrongPrefixOrLengthFailsWithTheLengthError) {
    EXPECT_CX_THROW(parseSha1Prefix("sha1:" + kDigits), cxcrypto::CryptoException, 1004,
                    "Invalid length of hex string");
    EXPECT_CX_THROW(parseSha1Prefix("SHA1:" + kDigits.substr(1)), cxcrypto::CryptoException, 1004,
                    "Invalid length of hex string");
    EXPECT_CX_THROW(parseSha1Prefix("SHA1:g" + kDigits.substr(1)), cxcrypto::CryptoException, 1005,
                    "Invalid byte in hex string");
}

}  // namespace
