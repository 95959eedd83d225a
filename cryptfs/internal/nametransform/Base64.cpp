/*
 * Converts between bytes and Base64 text, three bytes to four characters. Encode and Decode share
 * the alphabet and m_padded, and Decode accepts only what Encode with the same setting would
 * produce. Its errors name the input position where the text stopped being valid.
 */
#include "internal/nametransform/Base64.h"

namespace cryptfs::nametransform {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '-')
        return 62;
    if (c == '_')
        return 63;
    return -1;
}

Error illegal(size_t at) {
    return Error::Text(fmt::format("illegal base64 data at input byte {}", at));
}

}  // namespace

std::string Base64::Encode(ByteView data) const {
    std::string out;
    // The padded length, for example 44 for 32 bytes; without padding it is an upper bound.
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = data.size() - i;
    if (rest > 0) {
        // One byte left gives two characters, two give three. The byte 0xFF becomes "_w", followed
        // by "==" when padded.
        uint32_t v = data[i] << 16;
        if (rest == 2) {
            v |= data[i + 1] << 8;
        }
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        if (rest == 2) {
            out += kAlphabet[(v >> 6) & 63];
        }
        if (m_padded) {
            out.append(3 - rest, '=');
        }
    }
    return out;
}

Result<Bytes> Base64::Decode(std::string_view text) const {
    size_t len = text.size();
    if (m_padded) {
        if (len % 4 != 0) {
            return {{}, illegal(len)};
        }
        size_t pads = 0;
        // At most two are stripped; a further "=" then fails as a character outside the alphabet.
        while (pads < 2 && len > 0 && text[len - 1] == '=') {
            len--;
            pads++;
        }
    }
    // A single leftover character holds 6 bits, too few for a byte.
    if (len % 4 == 1) {
        return {{}, illegal(len)};
    }
    Bytes out;
    out.reserve(len * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < len; i++) {
        const int v = value(text[i]);
        if (v < 0) {
            return {{}, illegal(i)};
        }
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
            // Keeps only the bits not yet output. "_w" yields 0xFF and leaves 0; "_x" yields the
            // same byte but leaves 1 and is refused below.
            acc &= (1u << bits) - 1;
        }
    }
    if (acc != 0) {
        return {{}, illegal(len - 1)};  // spare bits must be zero
    }
    return {std::move(out), {}};
}

}  // namespace cryptfs::nametransform
