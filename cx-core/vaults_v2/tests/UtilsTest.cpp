/*
 * Pins the exact texts and errors of the zkapi helpers for UTC timestamps, item type names and
 * JSON members. The timestamp format and missing-member checks run once per table row, and the
 * rest are plain tests. No state passes between tests, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cxexception/ZkApiException.h"
#include "support/ExpectThrow.h"
#include "zkapi/Utils.h"

namespace {

using namespace std::chrono;
using nlohmann::json;
using zkapi::item_type;
using zkapi::ZkApiException;

struct TimeCase {
    system_clock::time_point time;
    std::string text;
};

class UtcText : public testing::TestWithParam<TimeCase> {};

TEST_P(UtcText, HasTheCalendarTimeAndSixDigitsOfMicroseconds) {
    EXPECT_EQ(zkapi::get_utc_string(GetParam().time), GetParam().text);
}

constexpr auto kMarch5 = sys_days(year(2024) / 3 / 5) + hours(7) + minutes(8) + seconds(9);

// The nanosecond row shows that the fraction is cut, not rounded: 999999999 ns gives .999999,
// where rounding would carry into 07:08:10.000000.
INSTANTIATE_TEST_SUITE_P(
    Table, UtcText,
    testing::Values(TimeCase{kMarch5 + microseconds(42), "2024-03-05 07:08:09.000042"},
                    TimeCase{kMarch5, "2024-03-05 07:08:09.000000"},
                    TimeCase{kMarch5 + nanoseconds(999999999), "2024-03-05 07:08:09.999999"},
                    TimeCase{system_clock::time_point(), "1970-01-01 00:00:00.000000"}));

// The length is fixed because zeros are kept: 10 for the date, 1 space, 8 for the time, 1 dot and
// 6 digits make 26.
TEST(UtcText, OfNowIsAlways26Characters) {
    EXPECT_EQ(zkapi::get_utc_string().size(), 26u);
}

TEST(ItemType, TextsWithItemForEveryUndefinedValue) {
    EXPECT_EQ(zkapi::item_type_to_str(item_type::item), "item");
    EXPECT_EQ(zkapi::item_type_to_str(item_type::folder), "folder");
    EXPECT_EQ(zkapi::item_type_to_str(item_type::option), "option");
    EXPECT_EQ(zkapi::item_type_to_str(static_cast<item_type>(3)), "item");
    EXPECT_EQ(zkapi::item_type_to_str(static_cast<item_type>(-1)), "item");
    const item_type types[] = {item_type::option, item_type::item, item_type::folder};
    EXPECT_EQ(zkapi::item_types_to_str(types),
              (std::vector<std::string>{"option", "item", "folder"}));
}

class GetJson : public testing::TestWithParam<json> {};

TEST_P(GetJson, WithoutTheMemberRaisesTheParsingError) {
    EXPECT_CX_THROW(zkapi::get_json(GetParam(), "item_key"), ZkApiException,
                    ZkApiException::ParsingError, "json is missing item_key key");
}

// Null, an array, an object with other members and a string equal to the key must all give the
// same ZkApiException, not an error of the JSON library.
INSTANTIATE_TEST_SUITE_P(Table, GetJson,
                         testing::Values(json(), json::array({1}), json::object({{"other", 1}}),
                                         json("item_key")));

TEST(GetJson, CopiesTheMemberAndReadsStringsOnly) {
    const json object = {{"a", {{"b", "text"}}}, {"n", 5}};
    EXPECT_EQ(zkapi::get_json(object, "a"), json({{"b", "text"}}));
    EXPECT_EQ(zkapi::to_string(object["a"], "b"), "text");
    EXPECT_THROW(zkapi::to_string(object, "n"), json::type_error);
}

TEST(OptionalMembers, AbsentOnesLeaveNoKey) {
    json object = json::object();
    zkapi::to_json(object, "s", std::optional<std::string>());
    zkapi::to_json(object, "b", std::optional<bool>());
    zkapi::to_json(object, "u", std::optional<std::uint32_t>());
    EXPECT_EQ(object.dump(), "{}");
    zkapi::to_json(object, "s", std::optional<std::string>("x"));
    zkapi::to_json(object, "b", std::optional<bool>(false));
    zkapi::to_json(object, "u", std::optional<std::uint32_t>(4294967295u));
    // Keys come out sorted, not in the order of the calls. The false value shows that presence
    // decides whether a key is written, not truth.
    EXPECT_EQ(object.dump(), R"({"b":false,"s":"x","u":4294967295})");
}

}  // namespace
