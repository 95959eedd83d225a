/*
 * Checks the more lenient NoShare records, which read the same item JSON as LockerItem but keep
 * status and rights as plain text and skip three of the dates. A bad element is dropped from the
 * list with one log line, while a body without a proper items list throws. Single items are
 * decoded directly where the test concerns their fields, and through the list where it concerns
 * dropping.
 */
#include "ItemFixtures.h"
#include "LogCapture.h"
#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "api/records/NoShareCofferixItems.h"

namespace api {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using testing::fullItem;
using ::testing::IsEmpty;
using testing::LogCapture;
using testing::minimalItem;
using ::testing::StartsWith;

std::vector<NoShareLockerItem> decodeNoShareItems(const json& elements) {
    return decodeJson<NoShareCofferixItems>(json{{"items", elements}}).items();
}

TEST(NoShareCofferixItems, BodyLevelFailures) {
    for (const char* body : {"{}", R"({"items": null})", R"({"items": "x"})", "[]"}) {
        SCOPED_TRACE(body);
        EXPECT_THROW(decodeJson<NoShareCofferixItems>(std::string_view(body)), DecodingError);
    }
    EXPECT_THAT(decodeNoShareItems(json::array()), IsEmpty());
}

TEST(NoShareCofferixItems, DropsBadElementsOfAnyKindWithOneLineEach) {
    LogCapture log;
    auto withoutKey = minimalItem("B");
    withoutKey.erase("item_key");
    // Null and 5 are not even objects, yet they are dropped like an item without its key;
    // CofferixItems throws for the whole response in that case.
    const auto items = decodeNoShareItems({minimalItem("A"), withoutKey, nullptr, 5});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, "A");
    EXPECT_THAT(log.lines(),
                ElementsAre("Failed to decode NoShareLockerItem: items[1].item_key: missing",
                            "Failed to decode NoShareLockerItem: items[2]: expected object, "
                            "got null",
                            "Failed to decode NoShareLockerItem: items[3]: expected object, "
                            "got number"));
}

TEST(NoShareLockerItem, SkipsTheThreeDatesWhateverTheyHold) {
    // The first value is in the form used for writing and is skipped all the same; the number and
    // the object show that the type is not checked either.
    for (const json& date :
         {json("2024-05-01T13:45:10+0000"), json("yesterday"), json(17), json::object()}) {
        SCOPED_TRACE(date.dump());
        auto body = fullItem();
        body["updated_at"] = date;
        body["deleted_at"] = date;
        body["last_used_at"] = date;
        const auto item = decodeJson<NoShareLockerItem>(body);
        EXPECT_FALSE(item.updatedAt);
        EXPECT_FALSE(item.deletedAt);
        EXPECT_FALSE(item.lastUsedAt);
        // The fourth date keeps its fixture text, so the skipping covers the three keys above and
        // no more.
        EXPECT_EQ(item.itemDeletedAt, "2024-05-04T13:45:10+0000");
    }
}

TEST(NoShareLockerItem, NullKeysAndMissingPendingSharesAreBothAbsent) {
    auto body = minimalItem();
    // The minimal item has no pending_shares key, so one body covers both the null and the missing
    // case.
    body["keys"] = nullptr;
    const auto item = decodeJson<NoShareLockerItem>(body);
    EXPECT_FALSE(item.keys);
    EXPECT_FALSE(item.pendingShares);
}

TEST(NoShareLockerItem, KeepsUnknownStatusAndRightsAsText) {
    auto body = fullItem();
    // LockerItem refuses an item key with these words because it reads them as enums.
    body["item_key"]["status"] = "invited";
    body["item_key"]["item_acls"] = {"admin", "owner"};
    body["keys"][0]["status"] = "revoked";
    const auto item = decodeJson<NoShareLockerItem>(body);
    EXPECT_EQ(item.itemKey.status, "invited");
    EXPECT_THAT(*item.itemKey.itemAcls, ElementsAre("admin", "owner"));
    EXPECT_EQ(item.keys->at(0).status, "revoked");
}

TEST(NoShareLockerItem, OrganizationKeyWithoutFolderIdDropsTheItem) {
    LogCapture log;
    auto body = fullItem();
    // The organization_key member may be left out altogether, but once present it must be
    // complete: a missing folder_id costs the whole item.
    body["organization_key"].erase("folder_id");
    EXPECT_THAT(decodeNoShareItems(json::array({body})), IsEmpty());
    EXPECT_THAT(log.lines(), ElementsAre(StartsWith(
                                 "Failed to decode NoShareLockerItem: items[0].organization_key."
                                 "folder_id: missing")));
}

TEST(NoShareLockerItem, MinimalWriteHasTheRequiredKeysOnly) {
    EXPECT_EQ(writeValue(decodeJson<NoShareLockerItem>(minimalItem())), minimalItem());
}

TEST(NoShareLockerItem, WritesSetDatesInTheServiceForm) {
    auto item = decodeJson<NoShareLockerItem>(minimalItem());
    // Set by hand because reading skips this date. 1714571110 seconds after the epoch is 13:45:10
    // UTC on 1 May 2024, written with a T and the offset +0000 without a colon.
    item.updatedAt = std::chrono::sys_seconds{std::chrono::seconds{1714571110}};
    EXPECT_EQ(writeValue(item).at("updated_at"), "2024-05-01T13:45:10+0000");
}

}  // namespace
}  // namespace api
