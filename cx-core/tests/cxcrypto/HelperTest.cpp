#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "cxcrypto/BaseKey.h"
#include "cxcrypto/CryptoException.h"
#include "cxcrypto/Helper.h"
#include "support/Bytes.h"
#include "support/ExpectThrow.h"
#include "support/LogCapture.h"

namespace {

using cxcrypto::CryptoException;
namespace helper = cxcrypto::helper;
using Bytes16 = std::array<std::byte, 16>;
using Bytes32 = std::array<std::byte, 32>;

struct Base64Case {
    std::string plain;
    std::string encoded;
};

class Base64RoundTrip : public testing::TestWithParam<Base64Case> {};

// Test vectors of RFC 4648, section 10.
TEST_P(Base64RoundTrip, EncodesAndDecodes) {
    const auto& c = GetParam();
    EXPECT_EQ(helper::toBase64(std::string_view(c.plain)), c.encoded);
    EXPECT_EQ(helper::toBase64(cxtest::bytes(c.plain)), c.encoded);
    EXPECT_EQ(helper::fromBase64(std::string_view(c.encoded)), cxtest::bytes(c.plain));
    EXPECT_EQ(helper::fromBase64(std::span<const std::byte>(cxtest::bytes(c.encoded))),
              cxtest::bytes(c.plain));
    std::string room = c.plain;
    room.resize(helper::base64Length(c.plain.size()), '?');
    helper::toBase64InPlace(room, c.plain.size());
    EXPECT_EQ(room, c.encoded);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc4648, Base64RoundTrip,
    testing::Values(Base64Case{"", ""}, Base64Case{"f", "Zg=="}, Base64Case{"fo", "Zm8="},
                    Base64Case{"foo", "Zm9v"}, Base64Case{"foob", "Zm9vYg=="},
                    Base64Case{"fooba", "Zm9vYmE="}, Base64Case{"foobar", "Zm9vYmFy"},
                    Base64Case{"abc", "YWJj"},
                    Base64Case{std::string("\xff\xfe\x00\x3e\x3f", 5), "//4APj8="}));

class Base64Rejects : public testing::TestWithParam<std::string> {};

TEST_P(Base64Rejects, FailWithDecodeFailed) {
    EXPECT_CX_THROW(helper::fromBase64(std::string_view(GetParam())), CryptoException,
                    CryptoException::Base64DecodeFailed, "Decode from base64 failed");
}

INSTANTIATE_TEST_SUITE_P(NotExactlyPaddedStandard, Base64Rejects,
                         testing::Values("YWI", "YW=j", "YWJj\n", " YWJj", "YW Jj",
                                         "Zg=", "Zg===", "-_8=", "Zh==", "YWJj====", "Y"));

TEST(Base64, FixedSizeDecodingWantsExactlyTheSize) {
    std::vector<std::byte> data(32);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::byte>(i * 7);
    }
    const auto decoded = helper::fromBase64<Bytes32>(helper::toBase64(data));
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), data.begin()));

    const std::vector<std::byte> shorter(data.begin(), data.begin() + 31);
    EXPECT_CX_THROW(helper::fromBase64<Bytes32>(helper::toBase64(shorter)), CryptoException,
                    CryptoException::Base64DecodeFailed,
                    "Not enough data to fill buffer while decoding from base64");
    std::vector<std::byte> longer = data;
    longer.push_back(std::byte{1});
    EXPECT_CX_THROW(helper::fromBase64<Bytes32>(helper::toBase64(longer)), CryptoException,
                    CryptoException::Base64DecodeFailed, "Decode from base64 failed");
    EXPECT_CX_THROW(helper::fromBase64<Bytes16>(std::string_view("not base64!")), CryptoException,
                    CryptoException::Base64DecodeFailed, "Decode from base64 failed");
}

struct UrlSafeCase {
    std::string encoded;
    bool decodes;
};

class Base64UrlSafe : public testing::TestWithParam<UrlSafeCase> {};

// The URL-safe alphabet keeps the standard rules: padding required, nothing ignored.
TEST_P(Base64UrlSafe, DecodesOnlyExactlyPaddedUrlSafeText) {
    const auto& c = GetParam();
    const auto variant = helper::Base64Variant::urlSafe;
    if (c.decodes) {
        const auto decoded = helper::fromBase64(c.encoded, variant);
        EXPECT_EQ(helper::toBase64(decoded, variant), c.encoded);
    } else {
        EXPECT_CX_THROW(helper::fromBase64(c.encoded, variant), CryptoException,
                        CryptoException::Base64DecodeFailed, "Decode from base64 failed");
    }
}

INSTANTIATE_TEST_SUITE_P(Rfc4648Section5, Base64UrlSafe,
                         testing::Values(UrlSafeCase{"", true}, UrlSafeCase{"__4APj8=", true},
                                         UrlSafeCase{"-_8=", true}, UrlSafeCase{"Zg==", true},
                                         UrlSafeCase{"//4APj8=", false}, UrlSafeCase{"+/8=", false},
                                         UrlSafeCase{"Zg", false}, UrlSafeCase{"Zg=", false},
                                         UrlSafeCase{"Zg== ", false}, UrlSafeCase{"Z g==", false}));

TEST(Base64, TheTwoAlphabetsDifferOnlyInTwoCharacters) {
    const auto bytes = cxtest::fromHex("fffe003e3f");
    EXPECT_EQ(helper::toBase64(bytes, helper::Base64Variant::standard), "//4APj8=");
    EXPECT_EQ(helper::toBase64(bytes, helper::Base64Variant::urlSafe), "__4APj8=");
    EXPECT_EQ(helper::fromBase64("__4APj8=", helper::Base64Variant::urlSafe), bytes);
}

TEST(Base64, OutputLengthIsFourPerThreeStarted) {
    for (std::size_t n : {0, 1, 2, 3, 4, 16, 32, 64}) {
        EXPECT_EQ(helper::toBase64(std::vector<std::byte>(n)).size(), 4 * ((n + 2) / 3)) << n;
        EXPECT_EQ(helper::base64Length(n), 4 * ((n + 2) / 3)) << n;
    }
}

// Every byte value in every position of a group, over the length of a few groups.
TEST(Base64, InPlaceEncodingIsTheEncoding) {
    for (std::size_t n = 0; n < 300; n += 7) {
        std::vector<std::byte> bytes(n);
        for (std::size_t i = 0; i < n; ++i) {
            bytes[i] = std::byte(static_cast<unsigned char>(i * 37 + n));
        }
        std::string room(helper::base64Length(n), '?');
        if (n > 0) {
            std::memcpy(room.data(), bytes.data(), n);
        }
        helper::toBase64InPlace(room, n);
        EXPECT_EQ(room, helper::toBase64(bytes)) << n;
    }
    std::string tooShort(3, 'a');
    EXPECT_THROW(helper::toBase64InPlace(tooShort, 3), std::invalid_argument);
}

TEST(Hex, RoundTripsInBothCases) {
    EXPECT_EQ(helper::toHexString(cxtest::fromHex("00ab")), "00ab");
    const std::string lower = "a9993e364706816aba3e25717850c26c9cd0d89d";
    const auto decoded = helper::fromHexString<20>(lower);
    EXPECT_EQ(helper::toHexString(decoded), lower);
    EXPECT_EQ(helper::fromHexString<20>("A9993E364706816ABA3E25717850c26c9cd0d89d"), decoded);
}

class HexRejects
    : public testing::TestWithParam<std::pair<std::string, CryptoException::ErrorCodes>> {};

TEST_P(HexRejects, NameTheFault) {
    const auto& [text, code] = GetParam();
    const std::string message = code == CryptoException::InvalidHexLength
                                    ? "Invalid length of hex string"
                                    : "Invalid byte in hex string";
    EXPECT_CX_THROW(helper::fromHexString<20>(text), CryptoException, code, message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HexRejects,
    testing::Values(std::pair{std::string(39, 'a'), CryptoException::InvalidHexLength},
                    std::pair{std::string(41, 'a'), CryptoException::InvalidHexLength},
                    std::pair{std::string(), CryptoException::InvalidHexLength},
                    std::pair{std::string(39, 'a') + "g", CryptoException::InvalidHexByte},
                    std::pair{"g" + std::string(39, '0'), CryptoException::InvalidHexByte},
                    std::pair{std::string(20, '0') + " " + std::string(19, '0'),
                              CryptoException::InvalidHexByte}));

TEST(BaseKey, FromBytesWantsTheExactSize) {
    const std::vector<std::byte> fifteen(15, std::byte{7});
    EXPECT_CX_THROW(cxcrypto::Aes128Key::fromBytes(fifteen), CryptoException,
                    CryptoException::InvalidInputLength,
                    "Invalid length of input. Required 16, provided 15");
    const std::vector<std::byte> sixteen(16, std::byte{7});
    const auto key = cxcrypto::Aes128Key::fromBytes(sixteen);
    EXPECT_TRUE(std::equal(key.begin(), key.end(), sixteen.begin()));
    auto other = key;
    EXPECT_EQ(other, key);
    other[15] = std::byte{8};
    EXPECT_NE(other, key);
}

TEST(CryptoException, CodeTextAndLogLine) {
    cxtest::LogCapture log;
    const CryptoException error(CryptoException::Base64DecodeFailed,
                                std::string("Decode from base64 failed"));
    EXPECT_EQ(error.errorCode(), 102000u);
    EXPECT_EQ(error.errorCategory(), 1);
    EXPECT_EQ(std::string(error.what()).rfind("Error 01-02000", 0), 0u);
    const CryptoException empty(CryptoException::SigningFailed, std::string());
    EXPECT_STREQ(empty.what(), "Error 01-02009: ");
    EXPECT_NE(log.text().find("[E]["), std::string::npos);
}

}  // namespace
