/*
 * Checks the pure decisions behind a pass: which instructions follow from the stored lockers and
 * the service's answer, and which names may become a folder. Each row of the first test is turned
 * into the arguments of InstructionProviderForV3Lockers::instructions, and the result is compared
 * with the expected list, order included. No disk, queue or key is involved, because the items are
 * built as if they had already been opened. The second test runs isUsableCloudLockerName over a
 * table of names.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cloudsync/reconcile/CloudLockersLocalConfigCreationHandler.h"
#include "cloudsync/reconcile/InstructionProviderForV3Lockers.h"
#include "lockers/records/FolderItemValue.h"

namespace cofferix {
namespace {

using Type = CloudLocker::InstructionType;

// An item of a current-generation locker whose value did open. A `name` of nullopt stands for a
// value without a name, which differs from an empty one; `deleted` gives the item a deletion time.
struct Item {
    std::string id;
    std::optional<std::string> name;
    bool deleted = false;
};

// One case: the lockers on disk, the parts of the response, and the instructions that should
// follow. The ids may differ in case between the parts, which several rows use.
struct InstructionsRow {
    const char* name;
    std::vector<CloudLocker> local;
    std::vector<Item> v3Items;
    std::vector<std::string> removedShares;
    // Items of the response that are no current-generation item: not opened, or without a
    // shard URL.
    std::vector<std::string> otherElements;
    // Compared element by element, so the order of the groups and the lower-cased ids count too.
    // The fields after it have defaults, so a row can stop here.
    std::vector<CloudLocker> expected;
    // Elements that did not decode, and deleted items whose value no longer opens.
    std::vector<std::string> undecoded = {};
    std::vector<std::string> deletedUnopened = {};
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in a failure instead
// of the bytes of the struct.
void PrintTo(const InstructionsRow& row, std::ostream* out) {
    *out << row.name;
}

// A locker as found on disk: it has no instruction yet, unlike the records that `made` builds for
// the expected side.
CloudLocker stored(std::string id, std::string name) {
    return {std::move(id), std::move(name), "3.0.0", std::nullopt};
}

CloudLocker made(std::string id, std::string name, Type type) {
    return {std::move(id), std::move(name), "3.0.0", type};
}

class InstructionsForV3Lockers : public ::testing::TestWithParam<InstructionsRow> {};

// Splits the row over two arguments: `items` gets only the opened current-generation items,
// `response` gets every element. The code under test needs both, since a locker missing from
// `items` may still be named in `response` and must then stay.
TEST_P(InstructionsForV3Lockers, FollowTheResponse) {
    const InstructionsRow& row = GetParam();
    std::vector<api::LockerItem> items;
    api::CofferixItems response;
    for (const std::string& id : row.otherElements) {
        // Has an id but neither a value nor a deletion time. It goes into the response alone, so
        // it can protect a stored locker from deletion but cannot create or rename one.
        api::LockerItem other;
        other.id = id;
        response.items.push_back(other);
    }
    for (const std::string& id : row.undecoded) {
        // An undecoded element is known by its id alone, so it is listed apart from the items.
        response.undecodedItemIds.push_back(id);
    }
    for (const std::string& id : row.deletedUnopened) {
        api::LockerItem deleted;
        deleted.id = id;
        // The deletion time is set but no value is attached: deletion has to follow from the time
        // alone, without an opened item.
        deleted.itemDeletedAt = "2026-12-01T10:00:00Z";
        response.items.push_back(deleted);
    }
    for (const Item& source : row.v3Items) {
        api::LockerItem item;
        item.id = source.id;
        if (source.deleted) {
            item.itemDeletedAt = "2026-12-01T10:00:00Z";
        }
        auto value = std::make_shared<FolderItemValue>();
        value->name = source.name;
        // The non-empty shard path marks the item as one of the current generation.
        value->shardUrlPath = "shard/" + source.id;
        item.folderItemValue = value;
        items.push_back(item);
        // Also part of the whole response, as in a real pass; if it were in `items` only, the
        // response would not name this locker.
        response.items.push_back(item);
    }
    std::vector<api::LockerItemRemovedShare> shares;
    for (const std::string& id : row.removedShares) {
        shares.push_back({id, "folder", std::nullopt, std::nullopt, "2026-12-01T10:00:00Z"});
    }
    EXPECT_EQ(InstructionProviderForV3Lockers::instructions(items, shares, row.local, response),
              row.expected);
}

// In "GroupsComeInOrder" the disk holds r, d and s, the items name r and c, and the share of s was
// removed. So c is created, d is deleted because nothing names it, r is renamed, and s loses
// access but is not deleted although no item names it. A delete takes its name from the stored
// locker, so it is empty for "x" when no such locker is on disk. GoogleTest uses the row names as
// test names, so they have to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, InstructionsForV3Lockers,
    ::testing::Values(InstructionsRow{"Nothing", {}, {}, {}, {}, {}},
                      InstructionsRow{"CaseOnlyDifferenceIsTheSameLocker",
                                      {stored("abc", "Photos")},
                                      {{"ABC", "Photos"}},
                                      {},
                                      {},
                                      {}},
                      InstructionsRow{"NewItemIsCreatedLowerCased",
                                      {},
                                      {{"NEW", "Fresh"}},
                                      {},
                                      {},
                                      {made("new", "Fresh", Type::create)}},
                      InstructionsRow{"LockerAbsentFromTheWholeResponseIsDeletedWithItsName",
                                      {stored("gone", "Old")},
                                      {},
                                      {},
                                      {},
                                      {made("gone", "Old", Type::delete_)}},
                      InstructionsRow{"RemovedShareGivesRemoveAccessOnly",
                                      {stored("shared", "Theirs")},
                                      {},
                                      {"SHARED"},
                                      {},
                                      {made("shared", "Theirs", Type::removeAccess)}},
                      InstructionsRow{"RemovedShareAlsoDeletedIsDeleted",
                                      {stored("shared", "Theirs")},
                                      {{"shared", "Theirs", true}},
                                      {"shared"},
                                      {},
                                      {made("shared", "Theirs", Type::delete_),
                                       made("shared", "Theirs", Type::removeAccess)}},
                      InstructionsRow{"AbsentRemoteNameRenamesToEmpty",
                                      {stored("abc", "Named")},
                                      {{"abc", std::nullopt}},
                                      {},
                                      {},
                                      {made("abc", "", Type::rename)}},
                      InstructionsRow{"RenameIsCaseSensitive",
                                      {stored("abc", "photos")},
                                      {{"abc", "Photos"}},
                                      {},
                                      {},
                                      {made("abc", "Photos", Type::rename)}},
                      InstructionsRow{
                          "GroupsComeInOrder",
                          {stored("r", "Before"), stored("d", "Doomed"), stored("s", "Shared")},
                          {{"r", "After"}, {"c", "Created"}},
                          {"s"},
                          {},
                          {made("c", "Created", Type::create), made("d", "Doomed", Type::delete_),
                           made("r", "After", Type::rename),
                           made("s", "Shared", Type::removeAccess)}},
                      // Not opened, not decoded, or an older generation's item without a shard URL:
                      // the locker keeps its folder.
                      InstructionsRow{"ElementThatIsNoV3ItemDeletesNothing",
                                      {stored("older", "Kept"), stored("undecoded", "Kept too")},
                                      {},
                                      {},
                                      {"OLDER", "undecoded"},
                                      {}},
                      InstructionsRow{"DeletedItemWithoutLocalLockerIsADeleteOnly",
                                      {},
                                      {{"x", "Elsewhere", true}},
                                      {},
                                      {},
                                      {made("x", "", Type::delete_)}},
                      InstructionsRow{"DeletedItemOfALocalLockerIsNotRenamed",
                                      {stored("x", "Old")},
                                      {{"x", "New", true}},
                                      {},
                                      {},
                                      {made("x", "Old", Type::delete_)}}),
    [](const auto& info) { return std::string(info.param.name); });

struct NameRow {
    std::string name;
    bool usable;
};

// Covers the check that renameLocker makes before a remote name becomes part of a path.
TEST(CloudLockerNames, OnlyAPlainNameWithinTheLimitNamesAFolder) {
    // The limit lies between the last two long names: 248 characters pass and 249 do not. The name
    // with a null character is given its length of 3, because the literal alone would end at the
    // null and test the usable name "a". A leading dot is allowed, while "." and ".." as whole
    // names are not.
    const std::vector<NameRow> rows = {
        {"Photos", true},
        {"a b.c", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../evil", false},
        {"a/b", false},
        {std::string("a\0b", 3), false},
        {std::string(248, 'n'), true},
        {std::string(249, 'n'), false},
        {".hidden", true},
    };
    for (const NameRow& row : rows) {
        // Prints the length rather than the name, which may be very long or hold a null character.
        EXPECT_EQ(isUsableCloudLockerName(row.name), row.usable) << row.name.size();
    }
}

}  // namespace
}  // namespace cofferix
