/*
 * Checks the counting of sizes and the grouping of files by extension, both of which deliver
 * through a callback while the test turns the main loop. A table describes the files to make, the
 * URLs to ask for and the expected outcome, and one test runs both functions on each row. Further
 * tests cover links that lead back to their own folder, the two adapters that hand failures on as
 * text, and the names that are kept from view.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

#include "browser/files/BrowserFilesGrouping.h"
#include "browser/files/BrowserItemRemoval.h"
#include "browser/files/FilesGroups.h"
#include "browser/files/SizeCounting.h"
#include "dispatch/testing/MainLoop.h"

namespace cofferix {
namespace {

namespace fs = std::filesystem;

struct CountCase {
    const char* title;
    // Files (relative path, size) and folders (size -1) to make.
    std::vector<std::pair<std::string, int>> items;
    // May name something that was not made, which is how a row asks for a failure.
    std::vector<std::string> urls;
    // Applies to the counting alone; the grouping takes no skip test.
    bool skipEverything;
    // nullopt means that the counting must fail.
    std::optional<std::int64_t> size;
    // (extension whose category is meant, files, bytes) per group, in order.
    std::vector<std::tuple<QString, std::int64_t, std::int64_t>> groups;
    bool groupingFails;
};

class SizeCountingTest : public ::testing::TestWithParam<CountCase> {
protected:
    void SetUp() override {
        root = fs::path(m_scratch.path().toStdString());
        for (const auto& [relative, size] : GetParam().items) {
            // A negative size marks a folder. Files make their own parents, so only empty folders
            // need a row.
            if (size < 0) {
                fs::create_directories(root / relative);
            } else {
                fs::create_directories((root / relative).parent_path());
                std::ofstream(root / relative, std::ios::binary) << std::string(size, 'x');
            }
        }
        for (const std::string& relative : GetParam().urls) {
            urls << fileUrl(root / relative);
        }
    }

    QTemporaryDir m_scratch;
    fs::path root;
    QList<QUrl> urls;
};

TEST_P(SizeCountingTest, CountsAndGroups) {
    const CountCase& c = GetParam();
    bool counted = false;
    std::optional<std::int64_t> size;
    std::exception_ptr sizeError;
    // Left empty, it skips nothing.
    SkipTest skip;
    if (c.skipEverything) {
        skip = [](const QUrl&) { return true; };
    }
    // The callback writes to locals of this test, which are read only after the loop has seen it
    // run.
    calculateSizeInBytes(urls, skip, [&](std::optional<std::int64_t> total, std::exception_ptr error) {
        counted = true;
        size = total;
        sizeError = error;
    });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return counted; }));
    EXPECT_EQ(size, c.size);
    // Exactly one of the two is delivered: a total or an error.
    EXPECT_EQ(static_cast<bool>(sizeError), !c.size.has_value());

    bool grouped = false;
    std::vector<FilesGroup> groups;
    std::exception_ptr groupError;
    groupFilesByExtensions(urls, [&](std::vector<FilesGroup> results, std::exception_ptr error) {
        grouped = true;
        groups = std::move(results);
        groupError = error;
    });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return grouped; }));
    std::vector<FilesGroup> expected;
    for (const auto& [extension, files, bytes] : c.groups) {
        // Asks a fresh FilesGroups for the category of the extension, so the table needs no
        // category names and follows the configuration in use.
        FilesGroups categories;
        categories.add(extension, 0);
        // The group holds bytes before files, the reverse of the table's order.
        expected.push_back({categories.results().front().category, bytes, files});
    }
    // Compared for failing rows too: the groups gathered before the failure come along with the
    // error.
    EXPECT_EQ(groups, expected);
    EXPECT_EQ(static_cast<bool>(groupError), c.groupingFails);
}

// The hidden file adds to the size (10 + 20 = 30) but to no group. "JPG" and "jpg" fall together
// as 3 + 4 = 7, and a file without extension shares a group with an unknown one as 5 + 6 = 11.
// With a missing second URL the grouping keeps the first file and does not reach the third.
// SkipEverything counts 0 despite a missing URL, while the grouping still fails on it.
INSTANTIATE_TEST_SUITE_P(
    Lists, SizeCountingTest,
    ::testing::Values(
        CountCase{"EmptyList", {}, {}, false, 0, {}, false},
        CountCase{"EmptyFolder", {{"empty", -1}}, {"empty"}, false, 0, {}, false},
        CountCase{"HiddenCountedNotGrouped",
                  {{"f/.secret", 10}, {"f/a.jpg", 20}},
                  {"f"},
                  false,
                  30,
                  {{"jpg", 1, 20}},
                  false},
        CountCase{"CaseOfTheExtension",
                  {{"a.JPG", 3}, {"b.jpg", 4}, {"c", 5}, {"d.nosuchkind", 6}},
                  {"a.JPG", "b.jpg", "c", "d.nosuchkind"},
                  false,
                  18,
                  {{"jpg", 2, 7}, {"", 2, 11}},
                  false},
        CountCase{"SkipEverything", {{"f/p", -1}, {"f/x", 5}}, {"f", "missing"}, true, 0,
                  {{"", 1, 5}}, true},
        CountCase{"MissingSecondUrl",
                  {{"a.jpg", 3}, {"b.jpg", 4}},
                  {"a.jpg", "missing", "b.jpg"},
                  false,
                  std::nullopt,
                  {{"jpg", 1, 3}},
                  true}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(SizeCountingLinksTest, ALinkLoopEndsAndCountsAsLinks) {
    QTemporaryDir scratch;
    const fs::path root = scratch.path().toStdString();
    fs::create_directory(root / "loop");
    // Following either link would lead back into "loop" again and again. Counted as links they add
    // the lengths of their targets, 1 + 2 = 3.
    fs::create_symlink(".", root / "loop" / "self");
    fs::create_symlink("..", root / "loop" / "up");
    bool counted = false;
    std::optional<std::int64_t> size;
    calculateSizeInBytes({fileUrl(root / "loop")}, {}, [&](auto total, std::exception_ptr) {
        counted = true;
        size = total;
    });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return counted; }));
    EXPECT_EQ(size, 3);  // the links' own sizes: "." and ".."
}

TEST(PortAdaptersTest, GroupingAndRemovalReportTheirFailureAsText) {
    QTemporaryDir scratch;
    const fs::path root = scratch.path().toStdString();
    std::ofstream(root / "a.jpg") << "abc";
    std::optional<FilesGroupingResult> grouped;
    BrowserFilesGrouping().groupFilesByExtensions(
        {fileUrl(root / "a.jpg"), fileUrl(root / "missing")},
        [&](FilesGroupingResult result) { grouped = std::move(result); });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return grouped.has_value(); }));
    // Gives null when the result holds groups instead. One missing file turns the whole result
    // into an error, although "a.jpg" could be grouped.
    const auto* error = std::get_if<FilesGroupingError>(&*grouped);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->localizedDescription.contains("No such file")) << error->localizedDescription.toStdString();

    bool removed = false;
    // Starts with a text, so the nullopt expected below can only have come from the callback.
    std::optional<QString> failure = QStringLiteral("not called");
    // The inner folder makes this a removal of a folder that is not empty.
    fs::create_directories(root / "folder" / "inner");
    BrowserItemRemoval().removeItemsInBackground(
        {QString::fromStdString((root / "folder").string())}, [&](std::optional<QString> text) {
            removed = true;
            failure = text;
        });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return removed; }));
    EXPECT_EQ(failure, std::nullopt);
    EXPECT_FALSE(fs::exists(root / "folder"));
}

struct VisibleNameCase {
    const char* name;
    bool visible;
};

class VisibleFilesTest : public ::testing::TestWithParam<VisibleNameCase> {};

TEST_P(VisibleFilesTest, SyncAndDesktopNamesAreHidden) {
    // The file does not exist: visibility is decided by the name.
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/locker/") + GetParam().name);
    EXPECT_EQ(isVisibleFileUrl(url), GetParam().visible) << GetParam().name;
    // The filter has to agree with the single check for the same URL.
    EXPECT_EQ(filterVisibleFileUrls({url}).size(), GetParam().visible ? 1 : 0);
}

// A leading dot alone does not hide a name, as ".gitignore" shows, and neither does the ending
// "cx~sync" without the dot: ".report.cx~sync" is hidden but "report.cx~sync" is not.
INSTANTIATE_TEST_SUITE_P(
    Names, VisibleFilesTest,
    ::testing::Values(VisibleNameCase{".DS_Store", false}, VisibleNameCase{".cxsync", false},
                      VisibleNameCase{"._sync_x.db", false}, VisibleNameCase{".report.cx~sync", false},
                      VisibleNameCase{".gitignore", true}, VisibleNameCase{"report.pdf", true},
                      VisibleNameCase{"report.cx~sync", true}, VisibleNameCase{"cx~sync", true}));

TEST(VisibleFilesTest, FilterKeepsTheOrder) {
    // "b" stands before "a", so a filter that sorted its result would fail here.
    const QList<QUrl> urls = {QUrl::fromLocalFile("/l/b"), QUrl::fromLocalFile("/l/.cxsync"),
                              QUrl::fromLocalFile("/l/a")};
    EXPECT_EQ(filterVisibleFileUrls(urls), (QList<QUrl>{urls[0], urls[2]}));
}

}  // namespace
}  // namespace cofferix
