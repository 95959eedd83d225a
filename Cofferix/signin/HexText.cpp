#include "signin/HexText.h"

#include <vector>

#include "common/HexEncoding.h"

namespace cofferix {

namespace {

constexpr char kUpper[] = "0123456789ABCDEF";

// Fills `out` (two bytes per input byte); the caller owns where it lives.
void writeHex(std::span<const std::uint8_t> bytes, const char* digits, std::uint8_t* out) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out[2 * i] = static_cast<std::uint8_t>(digits[bytes[i] >> 4]);
        out[2 * i + 1] = static_cast<std::uint8_t>(digits[bytes[i] & 0x0f]);
    }
}

// Overwrites a temporary buffer before it is freed.
void wipe(std::vector<std::uint8_t>& buffer) {
    volatile std::uint8_t* p = buffer.data();
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        p[i] = 0;
    }
}

}  // namespace

CXSecretBytes hexSecretText(const CXSecretBytes& bytes) {
    std::vector<std::uint8_t> buffer(bytes.size() * 2);
    writeHex(bytes.bytes(), kUpper, buffer.data());
    CXSecretBytes text(buffer);
    wipe(buffer);
    return text;
}

std::optional<CXSecretBytes> decodeHexSecret(std::string_view text) {
    if (text.empty() || text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> buffer(text.size() / 2);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const int high = hexDigitValue(text[2 * i]);
        const int low = hexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            wipe(buffer);
            return std::nullopt;
        }
        buffer[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    CXSecretBytes bytes(buffer);
    wipe(buffer);
    return bytes;
}

}  // namespace cofferix
