#pragma once

#include <cstdint>
#include <span>
#include <string>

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

}  // namespace cofferix
