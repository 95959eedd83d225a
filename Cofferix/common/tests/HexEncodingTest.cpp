/*
 * Checks `fromHexString` with a table of texts and their expected bytes, where std::nullopt means
 * the text must be refused. Two cases take their text from `hexEncodedString`, so reader and
 * writer are also checked against each other.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/HexEncoding.h"

namespace cofferix {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct HexCase {
    const char* name;
    std::string text;
    std::optional<Bytes> bytes;
};

void PrintTo(const HexCase& c, std::ostream* out) {
    *out << c.name;
}

Bytes countingBytes(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Gives 3, 10, 17 and so on; for the 32 bytes used here the last is 220, so no value
        // repeats or wraps.
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return bytes;
}

class HexadecimalData : public testing::TestWithParam<HexCase> {};

TEST_P(HexadecimalData, ReadsTheDigitsOrGivesNone) {
    const HexCase& c = GetParam();
    const std::optional<Bytes> read = fromHexString(c.text);
    EXPECT_EQ(read, c.bytes);
    // Refusal is std::nullopt; an empty vector must never be the answer.
    if (read) {
        EXPECT_FALSE(read->empty());
    }
}

// "abc" pairs from the left as AB and then C alone, which reads as 0C; it is not 0A BC. One bad
// character refuses the whole text, even after good digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexadecimalData,
    testing::Values(
        HexCase{"MixedCase", "0a1B", Bytes{0x0A, 0x1B}},
        HexCase{"OddCountPairsFromTheLeft", "abc", Bytes{0xAB, 0x0C}},
        HexCase{"OneDigit", "f", Bytes{0x0F}},
        HexCase{"SixtyFourDigits", hexEncodedString(countingBytes(32), HexLetters::lower),
                countingBytes(32)},
        HexCase{"WrittenUpperCase", hexEncodedString(Bytes{0x00, 0xFF, 0x10}), Bytes{0, 255, 16}},
        HexCase{"Empty", "", std::nullopt}, HexCase{"LeadingBlank", " 0a", std::nullopt},
        HexCase{"Prefix", "0x1f", std::nullopt}, HexCase{"Blank", "0a 1b", std::nullopt},
        HexCase{"Colon", "0a:1b", std::nullopt}, HexCase{"Hyphen", "0a-1b", std::nullopt},
        HexCase{"LineEnd", "0a1b\n", std::nullopt},
        HexCase{"OtherLetters", std::string(33, 'g'), std::nullopt},
        HexCase{"NonAscii", "0a\xc3\xa9", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cofferix
