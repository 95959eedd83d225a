/*
 * Checks how a locker's listing becomes the records shown for it, how listed entries travel
 * through JSON and how the kind of a file on disk is found. makeFileItems is driven by a table of
 * listings, each compared with the expected names and states in order; separate tests cover the
 * other fields. In the records the files come first, followed by the folders, whose states are
 * worked out from the entries below them.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "browser/files/FileUtilities.h"
#include "browser/files/LockerFileRecords.h"

namespace cofferix {
namespace {

// The size is always 4 and plays no part in the state. Left without an id, the entry has none.
ListedFile file(const QString& name, bool offloaded, std::optional<QString> id = std::nullopt) {
    return ListedFile{std::move(id), name, 4, QStringLiteral("file"), std::nullopt, offloaded};
}

// A folder has no size and is never marked offloaded; what its record says must come from its
// children.
ListedFile folder(const QString& name, std::optional<QString> id = std::nullopt) {
    return ListedFile{std::move(id), name, std::nullopt, QStringLiteral("directory"),
                      std::nullopt, false};
}

struct RecordsCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char* title;
    std::vector<ListedFile> listing;
    // (name, state) of the records in order.
    std::vector<std::pair<QString, QString>> expected;
};

class MakeFileItemsTest : public ::testing::TestWithParam<RecordsCase> {};

TEST_P(MakeFileItemsTest, FilesFirstThenEachFolderOnceWithItsDerivedState) {
    std::vector<std::pair<QString, QString>> made;
    // Takes just name and state from each record; ids, sizes and icons are left to the field test
    // below.
    for (const FileItem& item : makeFileItems(GetParam().listing)) {
        made.emplace_back(item.name, item.state);
    }
    EXPECT_EQ(made, GetParam().expected);
}

// A folder is "offloaded" if everything found below it is, "mixed" if the states differ and
// "onloaded" if it is empty. In NestedInListingOrder, x and y are offloaded but z is not, so "a"
// is mixed, and so is "a/b" with x and z. Entries with an empty name are dropped, whether file or
// folder.
INSTANTIATE_TEST_SUITE_P(
    Listings, MakeFileItemsTest,
    ::testing::Values(
        RecordsCase{"OnloadedChild",
                    {file("a/x", false), folder("a", "A")},
                    {{"a/x", "onloaded"}, {"a", "onloaded"}}},
        RecordsCase{"Mixed",
                    {folder("a", "A"), file("a/x", true), file("a/y", false)},
                    {{"a/x", "offloaded"}, {"a/y", "onloaded"}, {"a", "mixed"}}},
        RecordsCase{"AllOffloaded",
                    {file("a/x", true), file("a/b/y", true), folder("a", "A")},
                    {{"a/x", "offloaded"}, {"a/b/y", "offloaded"}, {"a", "offloaded"}}},
        RecordsCase{"EmptyFolder", {folder("e", "E")}, {{"e", "onloaded"}}},
        RecordsCase{"EmptyNames",
                    {file("", false), folder(""), file("x", true)},
                    {{"x", "offloaded"}}},
        RecordsCase{"NestedInListingOrder",
                    {folder("a", "A"), folder("a/b", "B"), file("a/b/x", true),
                     file("a/y", true), file("a/b/z", false)},
                    // "a" is derived before "a/b" exists: only the files count for it.
                    {{"a/b/x", "offloaded"},
                     {"a/y", "offloaded"},
                     {"a/b/z", "onloaded"},
                     {"a", "mixed"},
                     {"a/b", "mixed"}}},
        RecordsCase{"InnerFolderFirst",
                    {folder("a/b", "B"), folder("a", "A"), file("a/b/x", true)},
                    {{"a/b/x", "offloaded"}, {"a/b", "offloaded"}, {"a", "offloaded"}}},
        RecordsCase{"FolderWithoutIdIsOneRecord",
                    {folder("a"), file("a/1", false), file("a/2", true), file("a/3", false),
                     file("a/4", true)},
                    {{"a/1", "onloaded"},
                     {"a/2", "offloaded"},
                     {"a/3", "onloaded"},
                     {"a/4", "offloaded"},
                     {"a", "mixed"}}},
        RecordsCase{"UnknownTypeKeptAsAFile",
                    {ListedFile{std::nullopt, "s", std::nullopt, "socket", std::nullopt, false}},
                    {{"s", "onloaded"}}}),
    [](const auto& info) { return std::string(info.param.title); });

// The unknown type must pass through unchanged, and the true flag at the end of the entry turns
// into the state "offloaded".
TEST(LockerFileRecordsTest, RecordsCarryTheEntrysFields) {
    const ListedFile entry{QStringLiteral("id-1"), QStringLiteral("a.png"), 12,
                           QStringLiteral("weird"), QStringLiteral("aWNvbg=="), true};
    const std::vector<FileItem> items = makeFileItems({entry});
    ASSERT_EQ(items.size(), 1u);
    FileItem expected;
    expected.id = "id-1";
    expected.name = "a.png";
    expected.size = 12;
    expected.type = "weird";
    expected.state = "offloaded";
    expected.icon = "aWNvbg==";
    EXPECT_EQ(items.front(), expected);
}

TEST(LockerFileRecordsTest, ListedFileLeavesAbsentOptionalsOutAndReadsBack) {
    const ListedFile bare{std::nullopt, QStringLiteral("n"), std::nullopt, QStringLiteral("file"),
                          std::nullopt, false};
    // QJsonObject keeps its keys sorted, so the text is the same whatever order they were inserted
    // in. Absent values leave no key, not a null.
    EXPECT_EQ(QJsonDocument(bare.toJson()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"isOffloaded":false,"name":"n","type":"file"})"));
    // 5000000000 does not fit in 32 bits, so a narrowing anywhere on the way would break the
    // comparison.
    const ListedFile full{QStringLiteral("i"), QStringLiteral("n"), 5000000000,
                          QStringLiteral("symlink"), QStringLiteral("c"), true};
    for (const ListedFile& value : {bare, full}) {
        EXPECT_EQ(ListedFile::fromJson(value.toJson()), value);
    }
    // The flag is required: without it the entry is refused as a whole and not taken as false.
    EXPECT_EQ(ListedFile::fromJson(QJsonDocument::fromJson(R"({"name":"n","type":"file"})").object()),
              std::nullopt);
    // A size of the wrong JSON type refuses the whole entry, while a number that is merely no
    // valid size, as below, costs only the size.
    EXPECT_EQ(ListedFile::fromJson(
                  QJsonDocument::fromJson(R"({"name":"n","type":"file","isOffloaded":true,"size":"1"})")
                      .object()),
              std::nullopt);
    // A count beyond 64 bits or with a fraction is no size; the entry stays.
    for (const char* size : {"1e30", "9223372036854775808", "1.5", "-1e19"}) {
        const auto read = ListedFile::fromJson(
            QJsonDocument::fromJson(
                QByteArray(R"({"name":"n","type":"file","isOffloaded":false,"size":)") + size + "}")
                .object());
        // Stops before the dereference in the next line if the entry was refused.
        ASSERT_TRUE(read) << size;
        EXPECT_EQ(read->size, std::nullopt) << size;
    }
    // The largest value must be read as an integer: a double would round it up to 2^63, which is
    // out of range.
    const auto largest = ListedFile::fromJson(
        QJsonDocument::fromJson(
            R"({"name":"n","type":"file","isOffloaded":false,"size":9223372036854775807})")
            .object());
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->size, std::numeric_limits<std::int64_t>::max());
}

// A link to a folder is not a folder itself, so code relying on isFolder does not walk through it.
TEST(LockerFileRecordsTest, FileKindOfFolderLinkPdfAndUnknownFile) {
    namespace fs = std::filesystem;
    QTemporaryDir scratch;
    const fs::path root = scratch.path().toStdString();
    fs::create_directory(root / "folder");
    fs::create_symlink("folder", root / "link");
    std::ofstream(root / "paper.pdf", std::ios::binary) << "%PDF-1.4\n";
    // With no extension and no recognizable content there is no description, and the result is
    // nullopt, not an empty text.
    std::ofstream(root / "blob", std::ios::binary) << std::string("\x01\x02\x03\xff\xfe", 5);

    // The extra parentheses keep the macro from splitting the braces at their comma.
    EXPECT_EQ(fileKind(fileUrl(root / "folder")), (FileKind{true, std::nullopt}));
    const FileKind link = fileKind(fileUrl(root / "link"));
    EXPECT_FALSE(link.isFolder);
    const FileKind pdf = fileKind(fileUrl(root / "paper.pdf"));
    EXPECT_FALSE(pdf.isFolder);
    ASSERT_TRUE(pdf.description.has_value());
    // Only the part that identifies the format is checked; the rest of the wording is left open.
    EXPECT_TRUE(pdf.description->contains("PDF")) << pdf.description->toStdString();
    EXPECT_EQ(fileKind(fileUrl(root / "blob")), (FileKind{false, std::nullopt}));
}

}  // namespace
}  // namespace cofferix
