/*
 * Checks how a list response is decoded element by element: good elements go to items or
 * itemsRemovedShare, while an object with bad members is dropped, logged once and reported by its
 * id if that is text. Damage to the response itself throws instead. The tests build JSON from the
 * shared fixtures, decode it through one helper and compare ids and captured log lines.
 */
#include "ItemFixtures.h"
#include "LogCapture.h"
#include "api/records/CofferixItems.h"
#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using testing::fullItem;
using ::testing::IsEmpty;
using testing::LogCapture;
using testing::minimalItem;
using testing::removedShare;
using ::testing::StartsWith;

// Works for both result lists because either record type has an id member.
std::vector<std::string> ids(const auto& records) {
    std::vector<std::string> result;
    for (const auto& record : records) {
        result.push_back(record.id);
    }
    return result;
}

CofferixItems decodeItems(const json& elements) {
    return decodeJson<CofferixItems>(json{{"items", elements}});
}

TEST(CofferixItems, ResponseLevelFailures) {
    // The last three bodies are proper lists whose single element is null, text or an array; such
    // an element fails the whole response and is not just dropped.
    for (const char* body :
         {"{}", R"({"items": null})", R"({"items": {}})", "[]", R"({"items": [null]})",
          R"({"items": ["item"]})", R"({"items": [[]]})"}) {
        SCOPED_TRACE(body);
        EXPECT_THROW(decodeJson<CofferixItems>(std::string_view(body)), DecodingError);
    }
}

TEST(CofferixItems, EmptyListGivesEmptyLists) {
    const auto response =
        decodeJson<CofferixItems>(std::string_view(R"({"items": [], "next": "ignored"})"));
    EXPECT_THAT(response.items, IsEmpty());
    EXPECT_THAT(response.itemsRemovedShare, IsEmpty());
    EXPECT_THAT(response.undecodedItemIds, IsEmpty());
}

TEST(CofferixItems, DropsABadElementLogsItOnceAndReportsItsId) {
    LogCapture log;
    auto bad = fullItem("item-B");
    bad.erase("value");
    const auto response = decodeItems({fullItem("item-A"), bad, minimalItem("item-C")});
    EXPECT_THAT(ids(response.items), ElementsAre("item-A", "item-C"));
    EXPECT_THAT(response.itemsRemovedShare, IsEmpty());
    EXPECT_THAT(response.undecodedItemIds, ElementsAre("item-B"));
    EXPECT_THAT(log.lines(), ElementsAre("Failed to decode Locker item: items[1].value: missing"));
}

TEST(CofferixItems, ADroppedElementWithoutTextIdLeavesNoId) {
    LogCapture log;
    auto numericId = minimalItem();
    // An id of the wrong type cannot be reported, so the element with 12 and the empty object each
    // leave a log line and nothing else.
    numericId["item_id"] = 12;
    const auto response = decodeItems({numericId, json::object()});
    EXPECT_THAT(response.items, IsEmpty());
    EXPECT_THAT(response.undecodedItemIds, IsEmpty());
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(CofferixItems, TheMarkerDecidesTheKind) {
    LogCapture log;
    // Any text marks a removed share, even an empty one, and such a share needs no value or
    // item_key.
    auto emptyMarker =
        json{{"item_id", "R-empty"}, {"type", "folder"}, {"identity_key_item_deleted_at", ""}};
    // Null counts as no marker, so this stays an ordinary item.
    auto nullMarker = minimalItem("A-null");
    nullMarker["identity_key_item_deleted_at"] = nullptr;
    // A number is neither text nor null, so the element fails and does not fall back to being an
    // item.
    auto numericMarker = fullItem("N");
    numericMarker["identity_key_item_deleted_at"] = 0;
    auto markedItem = fullItem("R-full");
    markedItem["identity_key_item_deleted_at"] = "2024-05-01T13:45:10+0000";
    auto incompleteShare = json{{"item_id", "R-bad"}, {"identity_key_item_deleted_at", "x"}};

    const auto response =
        decodeItems({emptyMarker, nullMarker, numericMarker, markedItem, incompleteShare});

    EXPECT_THAT(ids(response.items), ElementsAre("A-null"));
    EXPECT_THAT(ids(response.itemsRemovedShare), ElementsAre("R-empty", "R-full"));
    EXPECT_EQ(response.itemsRemovedShare[0].identityKeyItemDeletedAt, "");
    EXPECT_THAT(response.undecodedItemIds, ElementsAre("N", "R-bad"));
    ASSERT_EQ(log.lines().size(), 2u);
    // Index 2 is the element's place in the response, counted over both kinds, not its place in a
    // result list.
    EXPECT_THAT(log.lines()[0], StartsWith("Failed to decode Locker item: items[2]."));
    EXPECT_EQ(log.lines()[1], "Failed to decode Locker item: items[4].type: missing");
}

TEST(CofferixItems, MixedElementsKeepTheirOrderWithinEachList) {
    const auto response =
        decodeItems({fullItem("A"), removedShare("R1"), minimalItem("B"), removedShare("R2")});
    EXPECT_THAT(ids(response.items), ElementsAre("A", "B"));
    EXPECT_THAT(ids(response.itemsRemovedShare), ElementsAre("R1", "R2"));
}

TEST(LockerItemRemovedShare, WritesOptionalTimesOnlyWhenPresent) {
    auto share = removedShare("R");
    // Null reads as absent, so the record written below must equal the plain fixture, which has no
    // updated_at.
    share["updated_at"] = nullptr;
    const auto decoded = decodeJson<LockerItemRemovedShare>(share);
    EXPECT_EQ(writeValue(decoded), removedShare("R"));
    share["item_deleted_at"] = "t";
    EXPECT_EQ(writeValue(decodeJson<LockerItemRemovedShare>(share)).at("item_deleted_at"), "t");
}

}  // namespace
}  // namespace api
