/*
 * Parses JSON by recursive descent with a single cursor, m_at, that only moves forward through the
 * text. The private value() looks at the first character after white space and hands over to the
 * reader for that kind; objects and arrays call back into it for their contents and pass the
 * nesting depth down. A value that cannot be read fails every enclosing value, without rewinding
 * the cursor or clearing the output, so after a failure neither is of use.
 */
#include "cxjson/DirectReader.h"

#include <array>
#include <cstdint>
#include <utility>

namespace cxjson {
namespace {

// Nesting beyond this is left to nlohmann's parser, which keeps its own stack.
constexpr int kMaxDepth = 512;
// Any 18 digits fit both int64_t and uint64_t, the types nlohmann keeps integers in.
constexpr std::size_t kMaxDigits = 18;

// Bytes that end a run of plain string characters: the quote, the escape, control characters
// and the lead of a multi-byte sequence.
constexpr std::array<bool, 256> kStringStop = [] {
    std::array<bool, 256> stop{};
    for (int c = 0; c < 256; ++c) {
        // 0x7F is not a stop, since JSON bars only the control characters below 0x20 from standing
        // raw in a string.
        stop[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    }
    return stop;
}();

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void DirectReader::skipSpace() {
    while (m_at < m_text.size() && isSpace(m_text[m_at])) {
        ++m_at;
    }
}

bool DirectReader::take(char c) {
    skipSpace();
    if (m_at < m_text.size() && m_text[m_at] == c) {
        ++m_at;
        return true;
    }
    return false;
}

bool DirectReader::next(char c) {
    skipSpace();
    return m_at < m_text.size() && m_text[m_at] == c;
}

// Needed after a complete value, because value() stops behind the first one: for "1 2" it yields 1
// and succeeds.
bool DirectReader::atEnd() {
    skipSpace();
    return m_at == m_text.size();
}

bool DirectReader::value(nlohmann::json& out) {
    return value(out, 0);
}

// depth counts the containers already open. The outermost array runs at depth 1, so 512 nested
// arrays are read and a 513th makes the whole call fail.
bool DirectReader::value(nlohmann::json& out, int depth) {
    skipSpace();
    if (m_at == m_text.size()) {
        return false;
    }
    switch (m_text[m_at]) {
        case '{':
            return object(out, depth + 1);
        case '[':
            return array(out, depth + 1);
        case '"': {
            std::string text;
            if (!string(text)) {
                return false;
            }
            out = std::move(text);
            return true;
        }
        case 't':
            out = true;
            return literal("true");
        case 'f':
            out = false;
            return literal("false");
        case 'n':
            out = nullptr;
            return literal("null");
        default:
            return number(out);
    }
}

// substr() stops at the end of the text, so a cut-off "tru" simply compares unequal. "truex"
// passes here; the x is found by the next take() or atEnd().
bool DirectReader::literal(std::string_view word) {
    if (m_text.substr(m_at, word.size()) != word) {
        return false;
    }
    m_at += word.size();
    return true;
}

bool DirectReader::number(nlohmann::json& out) {
    const bool negative = m_text[m_at] == '-';
    std::size_t at = m_at + (negative ? 1 : 0);
    const std::size_t first = at;
    std::uint64_t magnitude = 0;
    while (at < m_text.size() && isDigit(m_text[at])) {
        // A long run of digits wraps this value, which is defined for unsigned types, and the
        // digit count below then rejects it.
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(m_text[at] - '0');
        ++at;
    }
    const std::size_t digits = at - first;
    // A zero may lead only when it stands alone: "0" and "-0" pass, "01" does not. Testing for no
    // digits first keeps m_text[first] inside the text.
    if (digits == 0 || digits > kMaxDigits || (m_text[first] == '0' && digits > 1)) {
        return false;
    }
    if (at < m_text.size() && (m_text[at] == '.' || m_text[at] == 'e' || m_text[at] == 'E')) {
        return false;
    }
    m_at = at;
    // Negative numbers are stored as signed and all others as unsigned, the kinds nlohmann's
    // parser picks; toInteger in Json.cpp branches on them.
    if (negative) {
        out = -static_cast<std::int64_t>(magnitude);
    } else {
        out = magnitude;
    }
    return true;
}

// A multi-byte UTF-8 sequence at the position, of the forms RFC 3629 allows (as nlohmann's
// lexer checks them): no overlong forms, no surrogates, nothing past U+10FFFF.
bool DirectReader::utf8Sequence() {
    // Yields 0 past the end of the text. No range below contains 0, so a truncated sequence fails
    // without a length check of its own.
    const auto byte = [&](std::size_t i) {
        return m_at + i < m_text.size() ? static_cast<unsigned char>(m_text[m_at + i]) : 0;
    };
    const auto in = [](unsigned char b, unsigned char low, unsigned char high) {
        return b >= low && b <= high;
    };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    bool ok = false;
    // Leads 0x80 to 0xC1 and 0xF5 to 0xFF match no branch and leave ok false. The second byte has
    // a narrower range after four leads: E0 and F0 raise its minimum against overlong forms, ED
    // lowers its maximum against surrogates, F4 against values past U+10FFFF. Example: C3 A9
    // passes and moves the cursor by two.
    if (in(lead, 0xC2, 0xDF)) {
        length = 2;
        ok = in(byte(1), 0x80, 0xBF);
    } else if (lead == 0xE0) {
        length = 3;
        ok = in(byte(1), 0xA0, 0xBF) && in(byte(2), 0x80, 0xBF);
    } else if (in(lead, 0xE1, 0xEC) || in(lead, 0xEE, 0xEF)) {
        length = 3;
        ok = in(byte(1), 0x80, 0xBF) && in(byte(2), 0x80, 0xBF);
    } else if (lead == 0xED) {
        length = 3;
        ok = in(byte(1), 0x80, 0x9F) && in(byte(2), 0x80, 0xBF);
    } else if (lead == 0xF0) {
        length = 4;
        ok = in(byte(1), 0x90, 0xBF) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF);
    } else if (in(lead, 0xF1, 0xF3)) {
        length = 4;
        ok = in(byte(1), 0x80, 0xBF) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF);
    } else if (lead == 0xF4) {
        length = 4;
        ok = in(byte(1), 0x80, 0x8F) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF);
    }
    if (ok) {
        m_at += length;
    }
    return ok;
}

bool DirectReader::string(std::string& out) {
    if (!take('"')) {
        return false;
    }
    out.clear();
    while (true) {
        // Each pass copies one run of plain bytes and then handles what ended it. For the text ab,
        // backslash, n, c the string grows by "ab", a line feed and "c".
        const std::size_t run = m_at;
        while (m_at < m_text.size() && !kStringStop[static_cast<unsigned char>(m_text[m_at])]) {
            ++m_at;
        }
        if (m_at == m_text.size()) {
            return false;
        }
        const char c = m_text[m_at];
        if (static_cast<unsigned char>(c) >= 0x80) {
            if (!utf8Sequence()) {
                return false;
            }
            out.append(m_text.substr(run, m_at - run));
            continue;
        }
        out.append(m_text.substr(run, m_at - run));
        if (c == '"') {
            ++m_at;
            return true;
        }
        if (c != '\\' || m_at + 1 == m_text.size()) {
            return false;  // a control character, or the text ends in an escape
        }
        switch (m_text[m_at + 1]) {
            case '"':
                out.push_back('"');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case '/':
                out.push_back('/');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            default:
                return false;  // \u (and its surrogate pairs) is left to nlohmann
        }
        m_at += 2;
    }
}

bool DirectReader::object(nlohmann::json& out, int depth) {
    if (depth > kMaxDepth || !take('{')) {
        return false;
    }
    out = nlohmann::json::object();
    auto& members = out.get_ref<nlohmann::json::object_t&>();
    if (take('}')) {
        return true;
    }
    std::string key;
    while (true) {
        skipSpace();
        // After a comma another key must follow, so {"a":1,} fails here at the closing brace.
        if (!string(key) || !take(':')) {
            return false;
        }
        // The last of repeated keys counts, as in nlohmann's parser.
        if (!value(members[key], depth)) {
            return false;
        }
        if (take(',')) {
            continue;
        }
        return take('}');
    }
}

bool DirectReader::array(nlohmann::json& out, int depth) {
    if (depth > kMaxDepth || !take('[')) {
        return false;
    }
    out = nlohmann::json::array();
    auto& elements = out.get_ref<nlohmann::json::array_t&>();
    if (take(']')) {
        return true;
    }
    while (true) {
        // The reference to the new element stays valid during the recursive call, because nested
        // values grow their own containers and not this vector. After a trailing comma, as in
        // [1,], the bracket reaches number() and fails for want of digits.
        if (!value(elements.emplace_back(), depth)) {
            return false;
        }
        if (take(',')) {
            continue;
        }
        return take(']');
    }
}

}  // namespace cxjson
