/*
 * Checks the plain data types around a rename, without touching the disk. A RenameOperation
 * updates the URLs of a list of shared items after a rename, and handler parameters can be
 * reversed to describe the opposite rename. The first part runs a table of cases through one test
 * body; the second reverses a request twice and compares it with the first.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "LocalUrls.h"
#include "browser/actions/RenameRecords.h"

namespace cofferix {
namespace {

using actionstest::localUrl;

// An empty rename stands for an operation that has no URLs to apply.
struct RefreshCase {
    const char* title;
    std::optional<std::pair<const char*, const char*>> rename;
    bool success;
    std::vector<const char*> items;
    // The items' URLs afterwards, in order; empty for no items.
    std::vector<const char*> expected;
};

// Names the case in test listings.
void PrintTo(const RefreshCase& c, std::ostream* out) {
    *out << c.title;
}

class RefreshAfterRenameTest : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(RefreshAfterRenameTest, FirstItemAtTheOldLocationTakesTheNewUrl) {
    const RefreshCase& c = GetParam();
    std::vector<std::shared_ptr<RefreshableItem>> items;
    for (const char* path : c.items) {
        items.push_back(std::make_shared<RefreshableItem>(RefreshableItem{localUrl(path)}));
    }
    RenameOperation operation;
    operation.success = c.success;
    // Without a rename the operation keeps its default urls, which must match no item.
    if (c.rename) {
        operation.urls = RenameEntry{localUrl(c.rename->first), localUrl(c.rename->second), {}};
    }
    const auto refreshed = operation.updateRefreshableItems(items);
    std::vector<QUrl> urls;
    for (const auto& item : refreshed) {
        urls.push_back(item->url);
    }
    std::vector<QUrl> expected;
    for (const char* path : c.expected) {
        expected.push_back(localUrl(path));
    }
    EXPECT_EQ(urls, expected);
    // The caller's items are the ones changed.
    for (std::size_t i = 0; i < refreshed.size(); ++i) {
        EXPECT_EQ(refreshed[i], items[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshAfterRenameTest,
    ::testing::Values(
        RefreshCase{"FailedRenameGivesNothing",
                    std::pair{"/Locker/a.txt", "/Locker/b.txt"},
                    false,
                    {"/Locker/a.txt"},
                    {}},
        RefreshCase{"UnmatchedOldUrl",
                    std::pair{"/Locker/x.txt", "/Locker/y.txt"},
                    true,
                    {"/Locker/a.txt", "/Locker/b.txt"},
                    {"/Locker/a.txt", "/Locker/b.txt"}},
        RefreshCase{"TwoItemsWithOneUrl",
                    std::pair{"/Locker/a.txt", "/Locker/c.txt"},
                    true,
                    {"/Locker/a.txt", "/Locker/a.txt"},
                    {"/Locker/c.txt", "/Locker/a.txt"}},
        RefreshCase{"StandardisedPathsMatch",
                    std::pair{"/Locker/a/../b.txt", "/Locker/c.txt"},
                    true,
                    {"/Locker/z.txt", "/Locker/b.txt"},
                    {"/Locker/z.txt", "/Locker/c.txt"}},
        RefreshCase{"NoRenameKnown", std::nullopt, true, {"/Locker/a.txt"}, {"/Locker/a.txt"}}),
    [](const auto& info) { return std::string(info.param.title); });

// Reversing swaps the two URLs and carries the other fields along, so a second reversal restores
// the first request. An undo followed by a redo relies on this.
TEST(RenameFileHandlerParamsTest, ReversedTwiceIsTheFirstRequestFieldByField) {
    int invalidCharacterRuns = 0;
    UndoManager undo;
    const auto first = RenameFileHandlerParams::make(
        RenameEntry{localUrl("/Locker/a.txt"), localUrl("/Locker/b.txt"),
                    [&] { ++invalidCharacterRuns; }},
        nullptr, true, &undo, QStringLiteral("file-7"));
    const auto once = first->reversed();
    EXPECT_EQ(once->urls.oldURL, first->urls.newURL);
    EXPECT_EQ(once->urls.newURL, first->urls.oldURL);
    const auto twice = once->reversed();
    // Compares the pointers, so reversing must build a new object and not hand back the old one.
    EXPECT_NE(twice, first);  // a new request
    EXPECT_EQ(twice->urls.oldURL, first->urls.oldURL);
    EXPECT_EQ(twice->urls.newURL, first->urls.newURL);
    EXPECT_EQ(twice->locker, first->locker);
    EXPECT_EQ(twice->isOffloaded, first->isOffloaded);
    EXPECT_EQ(twice->undoManager, first->undoManager);
    EXPECT_EQ(twice->fileId, first->fileId);
    // Functions cannot be compared for equality, so the action is called and its counter shows
    // that it is the one passed in.
    ASSERT_TRUE(twice->urls.actionIfInvalidCharacters);
    twice->urls.actionIfInvalidCharacters();
    EXPECT_EQ(invalidCharacterRuns, 1);
}

}  // namespace
}  // namespace cofferix
