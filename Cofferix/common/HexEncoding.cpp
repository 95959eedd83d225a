#include "common/HexEncoding.h"

namespace cofferix {

std::optional<std::vector<std::uint8_t>> fromHexString(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (hexDigitValue(c) < 0) {
            return std::nullopt;
        }
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2 + text.size() % 2);
    // Two digits whenever two follow, so a lone last digit is a byte of its own.
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int value = hexDigitValue(text[i]);
        if (i + 1 < text.size()) {
            value = value * 16 + hexDigitValue(text[i + 1]);
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

}  // namespace cofferix
