/*
 * Checks the JSON form of CloudLocker in both directions and the raw texts of its instruction
 * types. The parameterised test decodes one text per row and either compares the result and writes
 * it back, or expects a DecodingError. The plain tests pin which members are written and how raw
 * texts, values and hashes belong together.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "cloudsync/disk/CloudLocker.h"

namespace cofferix {
namespace {

using Type = CloudLocker::InstructionType;

// `name` also becomes the name of the test, so it has to be unique among the rows and made of
// letters and digits.
struct RecordCase {
    const char* name;
    std::string json;
    // None: decoding fails.
    std::optional<CloudLocker> decoded;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const RecordCase& c, std::ostream* out) {
    *out << c.name;
}

class CloudLockerRecords : public testing::TestWithParam<RecordCase> {};

TEST_P(CloudLockerRecords, DecodeOrFail) {
    const RecordCase& c = GetParam();
    if (!c.decoded) {
        EXPECT_THROW(api::decodeJson<CloudLocker>(std::string_view(c.json)), api::DecodingError);
        return;
    }
    const CloudLocker read = api::decodeJson<CloudLocker>(std::string_view(c.json));
    EXPECT_EQ(read, *c.decoded);
    // Written again, it reads back the same.
    EXPECT_EQ(api::decodeJson<CloudLocker>(api::writeValue(read)), read);
}

// An instruction must match its raw text exactly, so "Create" and "remove_access" fail. A null
// version or instruction reads as absent, but a null name fails, while an empty one is a valid
// value.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloudLockerRecords,
    testing::Values(RecordCase{"RemoveAccessWithoutVersion",
                               R"({"id":"x","name":"y","instruction":"removeAccess"})",
                               CloudLocker{"x", "y", std::nullopt, Type::removeAccess}},
                    RecordCase{"NullsReadAsAbsent",
                               R"({"id":"x","name":"","version":null,"instruction":null})",
                               CloudLocker{"x", "", std::nullopt, std::nullopt}},
                    RecordCase{"EveryMember",
                               R"({"id":"x","name":"y","version":"3.0.0","instruction":"delete"})",
                               CloudLocker{"x", "y", "3.0.0", Type::delete_}},
                    RecordCase{"SnakeCaseInstruction",
                               R"({"id":"x","name":"y","instruction":"remove_access"})",
                               std::nullopt},
                    RecordCase{"CapitalisedInstruction",
                               R"({"id":"x","name":"y","instruction":"Create"})", std::nullopt},
                    RecordCase{"NumericId", R"({"id":7,"name":"y"})", std::nullopt},
                    RecordCase{"MissingName", R"({"id":"x"})", std::nullopt},
                    RecordCase{"NullName", R"({"id":"x","name":null})", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST may share the suite's name, since the rows run under "Cases/CloudLockerRecords".
// Only unset optionals are left out: the empty name in the last case is still written.
TEST(CloudLockerRecords, ADescriptionOmitsWhatItLacks) {
    EXPECT_EQ(api::writeValue(CloudLocker{"a1", "Photos", "2.0.0", std::nullopt}),
              (nlohmann::json{{"id", "a1"}, {"name", "Photos"}, {"version", "2.0.0"}}));
    EXPECT_EQ(api::writeValue(CloudLocker{"a1", "Photos", std::nullopt, std::nullopt}),
              (nlohmann::json{{"id", "a1"}, {"name", "Photos"}}));
    EXPECT_EQ(api::writeValue(CloudLocker{"a1", "", "3.0.0", Type::rename}),
              (nlohmann::json{
                  {"id", "a1"}, {"name", ""}, {"version", "3.0.0"}, {"instruction", "rename"}}));
}

TEST(CloudLockerRecords, InstructionTypesByTheirRawTexts) {
    EXPECT_EQ(instructionTypeFromRaw("delete"), Type::delete_);
    EXPECT_EQ(instructionTypeFromRaw("Delete"), std::nullopt);
    EXPECT_EQ(instructionTypeFromRaw("remove_access"), std::nullopt);
    const std::unordered_set<Type> all{Type::null, Type::create, Type::delete_, Type::rename,
                                       Type::removeAccess};
    // The size shows that the five values are distinct, and the set itself needs the std::hash
    // specialisation.
    EXPECT_EQ(all.size(), 5u);
    for (const Type type : all) {
        EXPECT_EQ(instructionTypeFromRaw(rawValue(type)), type);
        // A type hashes as its raw text does, so a change of the text changes the hash too.
        EXPECT_EQ(std::hash<Type>()(type), std::hash<std::string_view>()(rawValue(type)));
    }
    // Type::null is a value with a text of its own, unlike a JSON null, which decodes to no
    // instruction at all.
    EXPECT_EQ(rawValue(Type::null), "null");
    EXPECT_EQ(rawValue(Type::removeAccess), "removeAccess");
}

}  // namespace
}  // namespace cofferix
