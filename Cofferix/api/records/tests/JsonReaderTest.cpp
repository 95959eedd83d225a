/*
 * Pins down the JSON layer under the records: how a member is told missing, null or of the wrong
 * type, which integers and booleans count, how errors name a path and which bodies the parser
 * refuses. Tables of cases drive the presence and integer rules. Many failures are compared by the
 * exact text of the DecodingError, so rewording a message breaks tests. The writer is checked for
 * leaving out absent members.
 */
#include <cstdint>
#include <optional>
#include <string>

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "api/records/LockerEnums.h"

namespace api {
namespace {

using nlohmann::json;

// Turns a DecodingError into its text so that tests can compare messages. Another kind of
// exception passes through and fails the test, and a read that does not throw shows up as the
// mismatching text "no error".
std::string decodingError(const auto& read) {
    try {
        read();
    } catch (const DecodingError& error) {
        return error.what();
    }
    return "no error";
}

struct PresenceCase {
    const char* name;
    const char* body;
    const char* required;  // the outcome of reading "k" as required text
    const char* optional;  // and as optional text
};

class Presence : public ::testing::TestWithParam<PresenceCase> {};

// The "value " prefix keeps text that was read apart from the word absent and from an error
// message; empty text therefore gives "value " with the trailing space.
std::string outcome(const json& body, bool required) {
    const JsonObjectReader reader(body, "outer");
    try {
        if (required) {
            return "value " + reader.required<std::string>("k");
        }
        const auto value = reader.optional<std::string>("k");
        return value ? "value " + *value : "absent";
    } catch (const DecodingError& error) {
        return error.what();
    }
}

TEST_P(Presence, TellsMissingNullAndWrongTypeApart) {
    const auto body = json::parse(GetParam().body);
    // The same body is read both ways because missing and null are where the two differ: with k
    // null, the required read fails with "got null" while the optional read gives absent. A wrong
    // type fails both, so an optional member does not hide bad data.
    EXPECT_EQ(outcome(body, true), GetParam().required);
    EXPECT_EQ(outcome(body, false), GetParam().optional);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Presence,
    ::testing::Values(PresenceCase{"Present", R"({"k": "x"})", "value x", "value x"},
                      PresenceCase{"Empty", R"({"k": ""})", "value ", "value "},
                      PresenceCase{"Missing", R"({"other": "x"})", "outer.k: missing", "absent"},
                      PresenceCase{"Null", R"({"k": null})", "outer.k: expected text, got null",
                                   "absent"},
                      PresenceCase{"Number", R"({"k": 12})", "outer.k: expected text, got number",
                                   "outer.k: expected text, got number"},
                      PresenceCase{"Array", R"({"k": ["x"]})", "outer.k: expected text, got array",
                                   "outer.k: expected text, got array"},
                      PresenceCase{"CaseOfKey", R"({"K": "x"})", "outer.k: missing", "absent"}),
    [](const auto& info) { return info.param.name; });

struct IntegerCase {
    const char* name;
    const char* value;
    // Empty when the read must throw.
    std::optional<std::int64_t> expected;
};

class Integers : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(Integers, AreJsonIntegersWithinSigned64Bits) {
    // nlohmann holds 9223372036854775808 as an unsigned integer and 18446744073709551616 as a
    // double, so the reader has to check kind and range before it converts; a plain conversion
    // would yield a wrong number and no error. 1.0 and 1e3 are also doubles, although their values
    // are whole.
    const auto value = json::parse(GetParam().value);
    if (GetParam().expected) {
        EXPECT_EQ(readValue<std::int64_t>(value, "n"), *GetParam().expected);
    } else {
        EXPECT_THROW(readValue<std::int64_t>(value, "n"), DecodingError);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Integers,
    ::testing::Values(IntegerCase{"Positive", "12", 12}, IntegerCase{"Negative", "-5", -5},
                      IntegerCase{"Largest", "9223372036854775807", INT64_MAX},
                      IntegerCase{"Smallest", "-9223372036854775808", INT64_MIN},
                      IntegerCase{"AboveSignedRange", "9223372036854775808", std::nullopt},
                      IntegerCase{"AboveUnsignedRange", "18446744073709551616", std::nullopt},
                      IntegerCase{"Float", "1.0", std::nullopt},
                      IntegerCase{"Exponent", "1e3", std::nullopt},
                      IntegerCase{"Boolean", "true", std::nullopt},
                      IntegerCase{"Text", R"("12")", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(JsonReader, BooleansAreOnlyJsonBooleans) {
    EXPECT_TRUE(readValue<bool>(json(true), "b"));
    EXPECT_THROW(readValue<bool>(json(1), "b"), DecodingError);
    EXPECT_THROW(readValue<bool>(json("true"), "b"), DecodingError);
}

TEST(JsonReader, ErrorsNameThePathAndNeverTheValue) {
    const auto body = json::parse(R"({"list": [{"s": "accepted"}, {"s": "s3cr3t-key"}]})");
    const auto error = decodingError([&] {
        const auto& list = body.at("list");
        for (std::size_t i = 0; i < list.size(); ++i) {
            JsonObjectReader(list[i], "list[" + std::to_string(i) + "]")
                .required<LockerStatus>("s");
        }
    });
    // The message gives the index of the failing element and the allowed words, but not the
    // rejected s3cr3t-key, because error texts end up in log lines.
    EXPECT_EQ(error, "list[1].s: expected one of pending, accepted");
    EXPECT_EQ(decodingError([] {
                  // A text and a number in braces build a two-element array; the failing index 1
                  // is appended to the path the caller gave.
                  readValue<std::vector<std::string>>(json{"a", 3}, "xs");
              }),
              "xs[1]: expected text, got number");
}

TEST(JsonReader, ParseErrorsGiveTheOffsetNotTheBytes) {
    const auto error = decodingError([] { parseJson(R"({"token": "abc", tokenvalue})"); });
    // Only the start is compared, so the offset itself is not pinned. The parser library quotes
    // the last bytes it read in its own messages, which is why that text must not be passed on.
    EXPECT_THAT(error, ::testing::StartsWith("body: not valid JSON at byte "));
    EXPECT_THAT(error, ::testing::Not(::testing::HasSubstr("tokenvalue")));
    EXPECT_THROW(parseJson(""), DecodingError);
    // Anything but whitespace after the first complete value is an error, even a second valid
    // object.
    EXPECT_THROW(parseJson("{} {}"), DecodingError);
    EXPECT_THROW(parseJson("\"\xff\""), DecodingError);
    // 1e400 is well-formed JSON but too large for a double, so it gets its own message without an
    // offset.
    EXPECT_EQ(decodingError([] { parseJson("[1e400]"); }), "body: number out of range");
}

TEST(JsonReader, UniqueKeysRefusesAKeyNamedTwiceInOneObject) {
    // The last body spells its second a as an escape, so names must be compared after unescaping.
    // The second and third hide the repeat inside a nested object and a list element.
    for (const char* twice : {R"({"a":1,"a":1})", R"({"x":{"b":1,"c":2,"b":3}})",
                              R"([{"k":1},{"k":2,"k":2}])", R"({"a":1,"\u0061":2})"}) {
        SCOPED_TRACE(twice);
        EXPECT_EQ(decodingError([&] { parseJsonUniqueKeys(twice); }),
                  "body: an object names a key twice");
        // The plain parser accepts the same text, so a caller that must refuse repeated keys has
        // to choose parseJsonUniqueKeys.
        EXPECT_NO_THROW(parseJson(twice));
    }
    // The same key in different objects, at any depth, is no duplicate.
    EXPECT_EQ(parseJsonUniqueKeys(R"({"a":{"a":{"a":1}},"b":[{"a":1},{"a":2}]})"),
              json::parse(R"({"a":{"a":{"a":1}},"b":[{"a":1},{"a":2}]})"));
    EXPECT_THROW(parseJsonUniqueKeys("{\"a\":"), DecodingError);
}

// The innermost number adds no level: nested(2, false) gives [[1]] and nested(1, true) gives
// {"a":1}.
std::string nested(int depth, bool objects) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += objects ? R"({"a":)" : "[";
    }
    text += "1";
    for (int i = 0; i < depth; ++i) {
        text += objects ? "}" : "]";
    }
    return text;
}

TEST(JsonReader, RefusesNestingDeeperThan64Levels) {
    // The limit is inclusive: 64 levels pass and 65 fail, for arrays and objects alike. The
    // message spells out 64, so a change to the constant must change the expected text too.
    EXPECT_NO_THROW(parseJson(nested(kMaxJsonDepth, false)));
    EXPECT_NO_THROW(parseJson(nested(kMaxJsonDepth, true)));
    EXPECT_EQ(decodingError([] { parseJson(nested(kMaxJsonDepth + 1, false)); }),
              "body: nested deeper than 64 levels");
    EXPECT_THROW(parseJson(nested(kMaxJsonDepth + 1, true)), DecodingError);
    // Far deeper than any stack could hold if anything recursed over it.
    EXPECT_THROW(parseJson(std::string(1'000'000, '[')), DecodingError);
}

TEST(JsonWriter, WritesOptionalMembersOnlyWhenPresentAndNeverNull) {
    JsonObjectWriter writer;
    // Empty text and an empty list are present values and get written; an optional without a value
    // leaves no key at all.
    writer.required("text", std::string());
    writer.required("count", std::int64_t{7});
    writer.optional("absent", std::optional<std::string>());
    writer.optional("empty", std::optional<std::vector<std::string>>(std::vector<std::string>()));
    writer.optional("status", std::optional(LockerStatus::accepted));
    EXPECT_EQ(writer.take(), json::parse(R"({"text": "", "count": 7, "empty": [],
                                             "status": "accepted"})"));
}

}  // namespace
}  // namespace api
