#include <gtest/gtest.h>

#include <string>

#include "cxjson/DirectReader.h"
#include "cxjson/Json.h"

namespace {

using nlohmann::json;

// What nlohmann's own parser makes of the text (discarded when it refuses it).
json reference(const std::string& text) {
    return json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
}

// Whether the direct path read the whole text, and what it read.
bool readDirectly(const std::string& text, json& out) {
    cxjson::DirectReader reader(text);
    return reader.value(out) && reader.atEnd();
}

struct Case {
    std::string name;
    std::string text;
};

std::string nameOf(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Texts the direct path reads itself: the value, its types included, is nlohmann's.
class ReadDirectly : public testing::TestWithParam<Case> {};

TEST_P(ReadDirectly, GivesNlohmannsValue) {
    const auto& text = GetParam().text;
    json direct;
    ASSERT_TRUE(readDirectly(text, direct)) << text;
    const json expected = reference(text);
    ASSERT_FALSE(expected.is_discarded()) << text;
    EXPECT_EQ(direct, expected) << text;
    EXPECT_EQ(direct.dump(), expected.dump()) << text;
    EXPECT_EQ(direct.type(), expected.type());
    const auto parsed = cxjson::tryParse(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->dump(), expected.dump());
}

INSTANTIATE_TEST_SUITE_P(
    Json, ReadDirectly,
    testing::Values(
        Case{"EmptyObject", "{}"}, Case{"EmptyArray", " [ ] "}, Case{"Null", "null"},
        Case{"Booleans", "[true,false]"}, Case{"Zero", "0"}, Case{"MinusZero", "-0"},
        Case{"Integers", "[1, -1, 123456789012345678, -123456789012345678]"},
        Case{"Spaces", " \t\r\n{ \"a\" :\n[ 1 ,\t2 ] } \n"},
        Case{"Nested", R"({"tree":[{"path":"a/b","size":12,"deleted":false,"icons":null}],
                          "version":"3.0.0"})"},
        Case{"RepeatedKeyLastCounts", R"({"a": 1, "b": [2], "a": {"c": 3}})"},
        Case{"Escapes", R"(["\"\\\/\b\f\n\r\t", "a\nb"])"},
        Case{"Utf8",
             "[\"caf\xC3\xA9\", \"\xE2\x82\xAC\", \"\xED\x9F\xBF\", \"\xF0\x9F\x98\x80\","
             " \"\xF4\x8F\xBF\xBF\", \"\xE0\xA0\x80\", \"\xEF\xBF\xBF\"]"},
        Case{"LongString", "\"" + std::string(100000, 'A') + "\""},
        Case{"EmptyKeyAndString", R"({"": ""})"}),
    nameOf);

// Texts the direct path leaves to nlohmann's parser, valid or not: tryParse still gives what
// nlohmann gives, and nothing where nlohmann refuses the text.
class LeftToNlohmann : public testing::TestWithParam<Case> {};

TEST_P(LeftToNlohmann, TryParseGivesNlohmannsAnswer) {
    const auto& text = GetParam().text;
    json direct;
    EXPECT_FALSE(readDirectly(text, direct)) << text;
    const json expected = reference(text);
    const auto parsed = cxjson::tryParse(text);
    ASSERT_EQ(parsed.has_value(), !expected.is_discarded()) << text;
    if (parsed) {
        EXPECT_EQ(parsed->dump(), expected.dump());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Json, LeftToNlohmann,
    testing::Values(
        // Valid, read by nlohmann.
        Case{"Fraction", "[1.5]"}, Case{"Exponent", "[1e3]"},
        Case{"NineteenDigits", "9223372036854775807"},
        Case{"BeyondInt64", "[-9223372036854775809, 18446744073709551616]"},
        Case{"UnicodeEscape", R"(["\u00e9\ud83d\ude00"])"}, Case{"ByteOrderMark", "\xEF\xBB\xBF{}"},
        Case{"NulEndsTheText", std::string("{}\0{", 4)},
        Case{"DeepNesting", std::string(600, '[') + std::string(600, ']')},
        // Invalid.
        Case{"Empty", ""}, Case{"OnlySpace", "  "}, Case{"Unclosed", "{"},
        Case{"TwoValues", "{} {}"}, Case{"Comment", "{\"a\": 1 /* note */}"},
        Case{"TrailingComma", "[1,]"}, Case{"TrailingMemberComma", R"({"a":1,})"},
        Case{"MissingColon", R"({"a" 1})"}, Case{"KeyNotString", "{1: 2}"},
        Case{"LeadingZero", "[01]"}, Case{"MinusAlone", "[-]"}, Case{"Plus", "[+1]"},
        Case{"BadLiteral", "[tru]"}, Case{"LongLiteral", "[nulll]"},
        Case{"ControlCharacter", "[\"a\tb\"]"}, Case{"NulInString", std::string("[\"a\0\"]", 6)},
        Case{"UnknownEscape", R"(["\x"])"}, Case{"LoneHighSurrogate", R"(["\ud83d"])"},
        Case{"UnterminatedString", R"(["abc)"}, Case{"EscapeAtEnd", "[\"abc\\"},
        Case{"Overlong", "[\"\xC0\x80\"]"}, Case{"OverlongThree", "[\"\xE0\x9F\xBF\"]"},
        Case{"Surrogate", "[\"\xED\xA0\x80\"]"}, Case{"PastMaxCodePoint", "[\"\xF4\x90\x80\x80\"]"},
        Case{"BadLead", "[\"\xF5\x80\x80\x80\"]"}, Case{"LoneContinuation", "[\"\x80\"]"},
        Case{"CutSequence", "[\"\xE2\x82\"]"}, Case{"SequenceAtEnd", "[\"\xE2"}),
    nameOf);

}  // namespace
