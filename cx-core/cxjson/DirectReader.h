#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace cxjson {

// Reads JSON values straight from text, copying each string in one piece: nlohmann's lexer
// takes a large document (a listing holding a tree item's value, a tree of many nodes) byte by
// byte, twice. It reads what the services write: objects, arrays, strings (UTF-8, the one-letter
// escapes), integers of up to 18 digits, true, false and null. Where the text holds anything
// else, valid or not (a fraction, a \u escape, a byte-order mark, a malformed value), a call
// returns false and the caller reads the whole text with nlohmann's parser instead, which gives
// either the same value or the error. So a value read here is the one nlohmann::json::parse
// makes of it. Not thread-safe; the text must outlive the reader.
class DirectReader {
public:
    explicit DirectReader(std::string_view text) : m_text(text) {}

    [[nodiscard]] bool value(nlohmann::json& out);
    [[nodiscard]] bool string(std::string& out);
    // Skips white space, then takes `c` when it comes next.
    [[nodiscard]] bool take(char c);
    // Skips white space; whether `c` comes next (not taken).
    [[nodiscard]] bool next(char c);
    // Skips white space; whether the text ends there.
    [[nodiscard]] bool atEnd();

private:
    void skipSpace();
    bool number(nlohmann::json& out);
    bool literal(std::string_view word);
    bool object(nlohmann::json& out, int depth);
    bool array(nlohmann::json& out, int depth);
    bool value(nlohmann::json& out, int depth);
    bool utf8Sequence();

    std::string_view m_text;
    std::size_t m_at = 0;
};

}  // namespace cxjson
