/*
 * Checks how file extensions are sorted into categories and how each category's size and count add
 * up. The table tests decode a JSON text into categories, add files one at a time and compare the
 * complete result, including its order. The later tests cover the table shared by the process,
 * which comes from the remote configuration defaults, and the loading of the string resources.
 * Those work on state that belongs to the process rather than to one test.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "browser/files/FilesGroups.h"
#include "browser/resources/BrowserResources.h"
#include "remoteconfig/RemoteConfigClient.h"
#include "uikit/strings/Localization.h"

using namespace cofferix;

namespace {

// The extension is given without its dot.
struct AddedFile {
    const char* extension;
    std::int64_t size;
};

struct GroupingCase {
    const char* name;
    const char* table;
    std::vector<AddedFile> files;
    // Each entry is a title, the total size and the number of files, in the order the groups must
    // appear.
    std::vector<FilesGroup> expected;
};

// Lets GoogleTest name the row in failure messages instead of dumping the struct.
void PrintTo(const GroupingCase& row, std::ostream* out) {
    *out << row.name;
}

const char* const kImagesTable = R"({"Images": ["jpg", "png"]})";

class FilesGroupsTable : public ::testing::TestWithParam<GroupingCase> {};

}  // namespace

TEST_P(FilesGroupsTable, CountsEachCategoryInTheOrderFirstMet) {
    const GroupingCase& row = GetParam();
    FilesGroups groups(decodeExtensionCategories(QString::fromUtf8(row.table)));
    for (const AddedFile& file : row.files) {
        groups.add(QString::fromUtf8(file.extension), file.size);
    }
    EXPECT_EQ(groups.results(), row.expected);
}

// Groups appear in the order their first file arrives, not in table order: mov opens Videos, zip
// opens other, jpg opens Images, and MOV then adds 8 to the 1 already in Videos for a total of 9.
// Bad input is handled at two levels. A category whose value is not an array empties the whole
// table, so even jpg ends up in other, while a non-text item inside a list is skipped and the rest
// of that list still counts. The totals need 64 bits: 2^40 + 2^40 = 2^41.
INSTANTIATE_TEST_SUITE_P(
    Rows, FilesGroupsTable,
    ::testing::Values(
        GroupingCase{
            "CaseDoesNotMatter", kImagesTable, {{"JPG", 10}, {"png", 5}}, {{"Images", 15, 2}}},
        GroupingCase{
            "UnlistedAndEmptyAreOther", kImagesTable, {{"", 3}, {"xyz", 4}}, {{"other", 7, 2}}},
        GroupingCase{"FirstMetOrder",
                     R"({"Images": ["jpg"], "Videos": ["mov"]})",
                     {{"mov", 1}, {"zip", 2}, {"jpg", 4}, {"MOV", 8}},
                     {{"Videos", 9, 2}, {"other", 2, 1}, {"Images", 4, 1}}},
        GroupingCase{"AnEmptyFileCountsWithoutBytes",
                     kImagesTable,
                     {{"png", 0}, {"jpg", 0}},
                     {{"Images", 0, 2}}},
        GroupingCase{"EmptyValueIsAllOther", "", {{"jpg", 1}, {"txt", 2}}, {{"other", 3, 2}}},
        GroupingCase{"NotJsonIsAllOther", "{Images", {{"jpg", 1}}, {{"other", 1, 1}}},
        GroupingCase{"NotAnObjectIsAllOther", R"(["jpg", "png"])", {{"jpg", 1}}, {{"other", 1, 1}}},
        GroupingCase{"AValueThatIsNoArrayEmptiesTheTable",
                     R"({"Images": ["jpg"], "Notes": "txt"})",
                     {{"jpg", 1}},
                     {{"other", 1, 1}}},
        GroupingCase{"ANumberInAListKeepsTheTexts",
                     R"({"Images": [7, "jpg", null, "png"]})",
                     {{"png", 2}, {"7", 1}},
                     {{"Images", 2, 1}, {"other", 1, 1}}},
        GroupingCase{
            "NegativeSizesAddAsGiven", kImagesTable, {{"jpg", 5}, {"jpg", -2}}, {{"Images", 3, 2}}},
        GroupingCase{"SixtyFourBitTotals",
                     kImagesTable,
                     {{"jpg", std::int64_t{1} << 40}, {"jpg", std::int64_t{1} << 40}},
                     {{"Images", std::int64_t{1} << 41, 2}}}),
    [](const ::testing::TestParamInfo<GroupingCase>& info) { return info.param.name; });

TEST(ExtensionCategories, DecodesOneCategoryPerKeyInSortedKeyOrder) {
    const auto table = decodeExtensionCategories(
        QStringLiteral(R"({"Videos": ["mov"], "Audio": ["mp3", "ogg"]})"));
    // QJsonObject keeps its keys sorted, so Audio comes first although Videos is written first.
    const std::vector<ExtentionsCategory> expected{{"Audio", {"mp3", "ogg"}}, {"Videos", {"mov"}}};
    EXPECT_EQ(table, expected);
}

// The one case that reads the process's table: through the client's defaults file, the
// application's own.
TEST(ExtensionCategories, TheSharedTableIsTheShippedDefault) {
    // Runs before the first use of the shared table in this test. It is fatal because the checks
    // below depend on the shipped defaults.
    ASSERT_TRUE(RemoteConfigClient::shared().setDefaultsFromFile(
        QStringLiteral(SHIPPED_REMOTE_CONFIG_DEFAULTS)));
    const std::vector<ExtentionsCategory>& table = extensionCategories();
    QStringList titles;
    for (const ExtentionsCategory& category : table) {
        titles << category.title;
    }
    EXPECT_EQ(titles, QStringList({"Archives", "Audio", "Documents", "Images", "Videos"}));
    // The same address means that the table is kept rather than decoded again on each call, so
    // references to it stay usable.
    EXPECT_EQ(&extensionCategories(), &table);

    // Built without a table, so it counts by the shared categories.
    FilesGroups groups;
    groups.add(QStringLiteral("JPEG"), 10);
    groups.add(QStringLiteral("pdf"), 20);
    groups.add(QStringLiteral("mkv"), 30);
    groups.add(QStringLiteral("flac"), 40);
    groups.add(QStringLiteral("7z"), 50);
    groups.add(QStringLiteral("exe"), 60);
    const std::vector<FilesGroup> expected{{"Images", 10, 1},   {"Documents", 20, 1},
                                           {"Videos", 30, 1},   {"Audio", 40, 1},
                                           {"Archives", 50, 1}, {"other", 60, 1}};
    EXPECT_EQ(groups.results(), expected);
}

TEST(BrowserResources, LoadOnceAndKeepTheTablesBeforeThem) {
    // Added before the loads so that a load which replaced the string table, instead of adding to
    // it, would lose this key.
    uikit::StringTable::main().add({{QStringLiteral("browser_test_key"), QStringLiteral("kept")}});
    loadBrowserResources();
    loadBrowserResources();
    EXPECT_EQ(uikit::localizedString(QStringLiteral("browser_test_key")), QStringLiteral("kept"));
}
