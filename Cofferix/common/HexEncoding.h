#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cofferix {

enum class HexLetters { upper, lower };

// The bytes as hexadecimal text, two digits per byte in buffer order ("%02X" by default); empty
// for no bytes. Not for key material, whose text belongs in CXSecretBytes.
inline std::string hexEncodedString(std::span<const std::uint8_t> bytes,
                                    HexLetters letters = HexLetters::upper) {
    const char* digits = letters == HexLetters::upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0f]);
    }
    return text;
}

// The value of one hexadecimal digit, either case; -1 for any other character.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The bytes of hexadecimal text, upper and lower case mixed, paired from the left: an odd count
// keeps its last digit as a byte of its own (0 to 15). Empty text and text with any other
// character (blanks, "0x", separators) give none; an empty buffer is never returned. Not for key
// material either. Pure, any thread.
std::optional<std::vector<std::uint8_t>> fromHexString(std::string_view text);

}  // namespace cofferix
