#include "storage/user/SecretJsonText.h"

#include <string.h>

#include <cstring>
#include <vector>

namespace cofferix::secretjson {
namespace {

// Filled in place (capacity reserved up front, so no reallocation leaves a copy), wiped when
// gone.
class Buffer {
public:
    explicit Buffer(std::size_t capacity) { m_bytes.reserve(capacity); }
    ~Buffer() { explicit_bzero(m_bytes.data(), m_bytes.capacity()); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    void push(std::uint8_t byte) { m_bytes.push_back(byte); }
    CXSecretBytes take() const { return CXSecretBytes(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// The length of the UTF-8 sequence at `at`, or 0 when it is not one.
std::size_t utf8Length(std::span<const std::uint8_t> text, std::size_t at) {
    const std::uint8_t lead = text[at];
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[at + i] & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (text[at + i] & 0x3F);
    }
    static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

void pushUtf8(Buffer& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push(static_cast<std::uint8_t>(code));
    } else if (code < 0x800) {
        out.push(static_cast<std::uint8_t>(0xC0 | (code >> 6)));
        out.push(static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push(static_cast<std::uint8_t>(0xE0 | (code >> 12)));
        out.push(static_cast<std::uint8_t>(0x80 | ((code >> 6) & 0x3F)));
        out.push(static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
    } else {
        out.push(static_cast<std::uint8_t>(0xF0 | (code >> 18)));
        out.push(static_cast<std::uint8_t>(0x80 | ((code >> 12) & 0x3F)));
        out.push(static_cast<std::uint8_t>(0x80 | ((code >> 6) & 0x3F)));
        out.push(static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
    }
}

bool isSpace(std::uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

int hexValue(std::uint8_t byte) {
    if (byte >= '0' && byte <= '9') {
        return byte - '0';
    }
    if (byte >= 'a' && byte <= 'f') {
        return byte - 'a' + 10;
    }
    if (byte >= 'A' && byte <= 'F') {
        return byte - 'A' + 10;
    }
    return -1;
}

// The four hex digits after "\u" at `at`.
std::uint32_t readHex4(std::span<const std::uint8_t> json, std::size_t at) {
    if (at + 4 > json.size()) {
        throw TextError("a \\u escape is cut short");
    }
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const int digit = hexValue(json[at + i]);
        if (digit < 0) {
            throw TextError("a \\u escape holds a character that is not hexadecimal");
        }
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

}  // namespace

CXSecretBytes encodeString(const CXSecretBytes& text) {
    const auto bytes = text.bytes();
    Buffer out(bytes.size() * 6 + 2);
    out.push('"');
    static constexpr char hex[] = "0123456789abcdef";
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = utf8Length(bytes, at);
        if (length == 0) {
            throw TextError("the text is not UTF-8");
        }
        const std::uint8_t byte = bytes[at];
        if (byte == '"' || byte == '\\') {
            out.push('\\');
            out.push(byte);
        } else if (byte < 0x20) {
            for (const char c : {'\\', 'u', '0', '0'}) {
                out.push(static_cast<std::uint8_t>(c));
            }
            out.push(static_cast<std::uint8_t>(hex[byte >> 4]));
            out.push(static_cast<std::uint8_t>(hex[byte & 0x0F]));
        } else {
            for (std::size_t i = 0; i < length; ++i) {
                out.push(bytes[at + i]);
            }
        }
        at += length;
    }
    out.push('"');
    return out.take();
}

CXSecretBytes encodeNull() {
    static constexpr std::uint8_t null[] = {'n', 'u', 'l', 'l'};
    return CXSecretBytes(null);
}

CXSecretBytes decodeString(std::span<const std::uint8_t> json) {
    std::size_t at = 0;
    while (at < json.size() && isSpace(json[at])) {
        ++at;
    }
    if (at == json.size() || json[at] != '"') {
        throw TextError("the value is not a JSON string");
    }
    ++at;
    Buffer out(json.size());
    bool closed = false;
    while (at < json.size()) {
        const std::uint8_t byte = json[at];
        if (byte == '"') {
            closed = true;
            ++at;
            break;
        }
        if (byte < 0x20) {
            throw TextError("the string holds a control character");
        }
        if (byte != '\\') {
            const std::size_t length = utf8Length(json, at);
            if (length == 0) {
                throw TextError("the string is not UTF-8");
            }
            for (std::size_t i = 0; i < length; ++i) {
                out.push(json[at + i]);
            }
            at += length;
            continue;
        }
        if (at + 1 == json.size()) {
            throw TextError("an escape is cut short");
        }
        const std::uint8_t escaped = json[at + 1];
        at += 2;
        switch (escaped) {
            case '"':
            case '\\':
            case '/':
                out.push(escaped);
                break;
            case 'b':
                out.push('\b');
                break;
            case 'f':
                out.push('\f');
                break;
            case 'n':
                out.push('\n');
                break;
            case 'r':
                out.push('\r');
                break;
            case 't':
                out.push('\t');
                break;
            case 'u': {
                std::uint32_t code = readHex4(json, at);
                at += 4;
                if (code >= 0xDC00 && code <= 0xDFFF) {
                    throw TextError("a lone low surrogate");
                }
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (at + 2 > json.size() || json[at] != '\\' || json[at + 1] != 'u') {
                        throw TextError("a lone high surrogate");
                    }
                    const std::uint32_t low = readHex4(json, at + 2);
                    if (low < 0xDC00 || low > 0xDFFF) {
                        throw TextError("a lone high surrogate");
                    }
                    at += 6;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                pushUtf8(out, code);
                break;
            }
            default:
                throw TextError("an unknown escape");
        }
    }
    if (!closed) {
        throw TextError("the string is not closed");
    }
    while (at < json.size() && isSpace(json[at])) {
        ++at;
    }
    if (at != json.size()) {
        throw TextError("more follows the string");
    }
    return out.take();
}

}  // namespace cofferix::secretjson
