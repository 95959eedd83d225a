/*
 * Rewrites control characters as visible escapes in one pass over the bytes, after a quick scan
 * that returns text without candidates unchanged. Backslashes already in the text are not doubled.
 */
#include "VexoLogger/EscapedText.h"

#include <algorithm>
#include <cstdio>

namespace vexo {

namespace {

// 0xC2 and 0xE2 only may begin a sequence to escape: "£" (C2 A3) passes this test but is later
// kept.
constexpr bool startsEscape(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == 0xC2 || byte == 0xE2;
}

void appendHex(std::string& out, const char* prefix, unsigned value, int digits) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    out += prefix;
    out += buffer;
}

}  // namespace

std::string escapedText(std::string_view text) {
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return startsEscape(static_cast<unsigned char>(c)); })) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Gives 0 past the end, so a sequence cut short matches no escape and its bytes are kept.
        const auto next = [&](std::size_t ahead) {
            return i + ahead < text.size() ? static_cast<unsigned char>(text[i + ahead]) : 0u;
        };
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            appendHex(out, "\\x", byte, 2);
        } else if (byte == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {
            appendHex(out, "\\u", next(1), 4);
            i += 1;
        } else if (byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) {
            appendHex(out, "\\u", next(2) == 0xA8 ? 0x2028u : 0x2029u, 4);
            i += 2;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

}  // namespace vexo
