/*
 * Checks the exact text that toCompactString produces and what the put helpers store in a JSON
 * object, by comparing whole strings.
 */
#include <gtest/gtest.h>

#include "cxjson/Writer.h"

namespace {

TEST(JsonWriter, WritesCompactSortedUtf8) {
    nlohmann::json object = nlohmann::json::object();
    object["zeta"] = 1;
    object["Alpha"] = "grüße";
    object["alpha"] = nlohmann::json::array({true, nullptr});
    object["_"] = nlohmann::json::object({{"b", 2}, {"a", 1}});
    // Keys are expected in byte order: 'A' (0x41), '_' (0x5f), 'a' (0x61), 'z' (0x7a), whatever
    // the order of insertion.
    const std::string expected =
        R"({"Alpha":"grüße","_":{"a":1,"b":2},"alpha":[true,null],"zeta":1})";
    EXPECT_EQ(cxjson::toCompactString(object), expected);
    // Room made up front, too little or plenty, changes nothing of the text.
    for (const std::size_t room : {std::size_t{0}, std::size_t{8}, std::size_t{4096}}) {
        EXPECT_EQ(cxjson::toCompactString(object, room), expected);
    }
}

TEST(JsonWriter, RefusesTextThatIsNotUtf8) {
    // The byte 0xff occurs nowhere in valid UTF-8, so the writer must throw rather than replace or
    // drop it.
    const nlohmann::json object = {{"bad", std::string("\xff")}};
    EXPECT_THROW(cxjson::toCompactString(object), nlohmann::json::type_error);
    EXPECT_THROW(cxjson::toCompactString(object, 64), nlohmann::json::type_error);
}

TEST(JsonWriter, BytesAsPaddedBase64AndUuidsInLowerCase) {
    nlohmann::json object = nlohmann::json::object();
    // Bits 11111011 11111111 split into 62, 63 and 60 (padded with two zero bits), giving "+/8"
    // and one '='. This pins the standard alphabet, not the URL one.
    const std::byte bytes[] = {std::byte{0xfb}, std::byte{0xff}};
    cxjson::putBase64(object, "b", bytes);
    cxjson::putBase64(object, "e", {});
    cxjson::putUuid(object, "u", cxuuid::fromString("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    // An empty optional leaves its key out altogether, while an optional holding 0 is still
    // written.
    cxjson::putOptional(object, "none", std::optional<int>());
    cxjson::putOptional(object, "some", std::optional<int>(0));
    EXPECT_EQ(cxjson::toCompactString(object),
              R"({"b":"+/8=","e":"","some":0,"u":"0f8fad5b-d9cb-469f-a165-70867728950e"})");
}

}  // namespace
