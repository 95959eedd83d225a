/*
 * Checks the JSON string codec in both directions: a table of JSON texts is decoded or refused,
 * then plain texts are encoded and decoded again. A thrown TextError becomes an empty optional, so
 * refusals and results fit in one table.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "storage/user/SecretJsonText.h"

namespace userstoretest {
namespace {

namespace secretjson = cofferix::secretjson;

// The span borrows the string's bytes, so the string must outlive the call that uses it.
std::span<const std::uint8_t> span(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The decoded text, or none when the JSON is refused.
std::optional<std::string> decoded(const std::string& json) {
    try {
        return std::string(secretjson::decodeString(span(json)).text());
    } catch (const secretjson::TextError&) {
        return std::nullopt;
    }
}

TEST(SecretJsonTextTest, DecodesJsonStringsAndRefusesTheRest) {
    // The pair d83d, de00 joins into U+1F600, four bytes in UTF-8. Either half alone is refused,
    // and so is ed a0 80, a surrogate written directly as UTF-8.
    const std::pair<std::string, std::optional<std::string>> table[] = {
        {"\"plain\"", "plain"},
        {" \"spaced\"\n", "spaced"},
        {R"("\" \\ \/ \b \f \n \r \t")", "\" \\ / \b \f \n \r \t"},
        {R"("\u00e9\u20AC")", "\xc3\xa9\xe2\x82\xac"},
        {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
        {"\"\xc3\xa9\"", "\xc3\xa9"},
        {"null", std::nullopt},
        {"\"open", std::nullopt},
        {"\"a\" \"b\"", std::nullopt},
        {R"("\ud83d")", std::nullopt},
        {R"("\ude00")", std::nullopt},
        {R"("\u12g4")", std::nullopt},
        {R"("\x")", std::nullopt},
        {"\"\x01\"", std::nullopt},
        {"\"\xc3\"", std::nullopt},
        {"\"\xed\xa0\x80\"", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [json, expected] : table) {
        EXPECT_EQ(decoded(json), expected) << json;
    }
}

TEST(SecretJsonTextTest, EncodesWhatItDecodes) {
    for (const std::string text : {"", "token", "a\"b\\c\n\x01", "\xc3\xa9\xf0\x9f\x98\x80"}) {
        const CXSecretBytes json = secretjson::encodeString(CXSecretBytes::fromText(text));
        EXPECT_EQ(decoded(std::string(json.text())), text);
    }
    // The byte ff cannot occur in UTF-8, so encoding refuses it too.
    EXPECT_THROW(secretjson::encodeString(CXSecretBytes::fromText("\xff")), secretjson::TextError);
    EXPECT_EQ(std::string(secretjson::encodeNull().text()), "null");
}

}  // namespace
}  // namespace userstoretest
