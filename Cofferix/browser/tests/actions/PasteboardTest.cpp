/*
 * Checks which file URLs a Pasteboard reads from the application's clipboard and how it remembers
 * files copied inside the program. The table cases put one combination of formats on the clipboard
 * and read it back. The later tests follow a copy with its locker through to the paste, where
 * files on the clipboard go before the local ones. The clipboard is shared by the whole process,
 * so each test that depends on its content sets it first.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <ostream>

#include "LocalUrls.h"
#include "browser/actions/Pasteboard.h"
#include "lockers/testing/RuntimeHarness.h"

namespace cofferix {
namespace {

using actionstest::localUrl;

// What the clipboard offers and the URLs expected from it. An empty field means that the format is
// not offered at all.
struct ClipboardCase {
    const char* title;
    QList<QUrl> uriList;
    QByteArray copiedFiles;  // x-special/gnome-copied-files; empty: none
    QString text;
    QList<QUrl> expected;
};

// Names the case in test listings.
void PrintTo(const ClipboardCase& c, std::ostream* out) {
    *out << c.title;
}

class ReadFileUrlsTest : public ::testing::TestWithParam<ClipboardCase> {};

TEST_P(ReadFileUrlsTest, OnlyLocalFilesInTheClipboardsOrder) {
    const ClipboardCase& c = GetParam();
    // Not deleted here: the clipboard takes ownership in setMimeData.
    auto* data = new QMimeData;
    if (!c.uriList.isEmpty()) {
        data->setUrls(c.uriList);
    }
    if (!c.copiedFiles.isEmpty()) {
        data->setData(QStringLiteral("x-special/gnome-copied-files"), c.copiedFiles);
    }
    if (!c.text.isEmpty()) {
        data->setText(c.text);
    }
    QGuiApplication::clipboard()->setMimeData(data);
    const Pasteboard pasteboard(QGuiApplication::clipboard());
    EXPECT_EQ(pasteboard.readFileUrls(), c.expected);
}

// The file manager's format starts with a line "copy" or "cut", followed by one encoded URL per
// line, so "my%20docs" is read as "my docs". Another first word, as in "paste", makes the whole
// entry count for nothing. Web addresses and blank lines are skipped, and plain text is never
// taken as a file, even when it looks like a file URL.
INSTANTIATE_TEST_SUITE_P(
    Clipboards, ReadFileUrlsTest,
    ::testing::Values(
        ClipboardCase{
            "UriListOfThreeFiles",
            {localUrl("/home/u/c.txt"), localUrl("/home/u/a b.txt"), localUrl("/home/u/b")},
            {},
            {},
            {localUrl("/home/u/c.txt"), localUrl("/home/u/a b.txt"), localUrl("/home/u/b")}},
        ClipboardCase{"FileManagerCopy",
                      {},
                      "copy\nfile:///home/u/x.pdf\nfile:///home/u/my%20docs",
                      {},
                      {localUrl("/home/u/x.pdf"), localUrl("/home/u/my docs")}},
        ClipboardCase{
            "FileManagerCut", {}, "cut\nfile:///home/u/x.pdf\n", {}, {localUrl("/home/u/x.pdf")}},
        ClipboardCase{
            "HttpAndTextSkipped",
            {QUrl(QStringLiteral("https://example.com/a.txt")), localUrl("/home/u/a.txt")},
            {},
            QStringLiteral("/home/u/b.txt"),
            {localUrl("/home/u/a.txt")}},
        ClipboardCase{"OnlyHttp", {QUrl(QStringLiteral("https://example.com/a.txt"))}, {}, {}, {}},
        ClipboardCase{"PlainText", {}, {}, QStringLiteral("file:///home/u/a.txt"), {}},
        ClipboardCase{"MalformedCopiedFiles", {}, "paste\nfile:///home/u/x.pdf", {}, {}},
        ClipboardCase{"CopiedFilesWithoutFiles", {}, "copy\nhttps://example.com/x\n\n", {}, {}},
        ClipboardCase{"Nothing", {}, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.title); });

// Covers both a missing data object and one without formats.
TEST(PasteboardTest, NoDataGivesNoFiles) {
    EXPECT_TRUE(fileUrlsOf(nullptr).isEmpty());
    const QMimeData empty;
    EXPECT_TRUE(fileUrlsOf(&empty).isEmpty());
}

TEST(PasteboardTest, CopyClearsTheClipboardAndKeepsTheFilesWithTheirLockerWeakly) {
    lockerstest::RuntimeHarness harness;
    std::shared_ptr<Locker> locker = harness.makeLocker(harness.folder);
    // Leaves `locker` as the owner that the test controls; with the harness still holding one, the
    // expiry check near the end could not succeed.
    harness.locker.reset();
    ASSERT_TRUE(locker);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Foreign content goes on first, so that the clearing done by copyFiles can be seen.
    auto* offered = new QMimeData;
    offered->setUrls({localUrl("/home/u/elsewhere.txt")});
    offered->setText(QStringLiteral("elsewhere"));
    clipboard->setMimeData(offered);

    Pasteboard pasteboard(clipboard);
    const QList<QUrl> copied = {localUrl("/box/a.txt"), localUrl("/box/b")};
    pasteboard.copyFiles(copied, locker);
    const QMimeData* offeredNow = clipboard->mimeData();
    // A cleared clipboard may report either no data object or one without formats, so both are
    // accepted.
    EXPECT_TRUE(!offeredNow || offeredNow->formats().isEmpty());
    ASSERT_TRUE(pasteboard.localPasteboard);
    EXPECT_EQ(pasteboard.localPasteboard->urls, copied);
    EXPECT_EQ(pasteboard.localPasteboard->locker.lock(), locker);
    // With nothing on the clipboard the paste takes the local files and their locker.
    const std::optional<PasteboardItem> local = pasteboard.itemToPaste();
    ASSERT_TRUE(local);
    EXPECT_EQ(local->urls, copied);
    EXPECT_EQ(local->locker.lock(), locker);

    // Files copied in the file manager afterwards win, without a locker.
    auto* later = new QMimeData;
    later->setUrls({localUrl("/home/u/later.txt")});
    clipboard->setMimeData(later);
    const std::optional<PasteboardItem> general = pasteboard.itemToPaste();
    ASSERT_TRUE(general);
    EXPECT_EQ(general->urls, QList<QUrl>{localUrl("/home/u/later.txt")});
    EXPECT_EQ(general->locker.lock(), nullptr);

    // The list forgets the locker: the copied item does not keep it.
    const std::weak_ptr<Locker> watched = locker;
    // The copied item and both paste results are still alive here, so a strong reference in one of
    // those holding this locker would keep it from expiring.
    locker.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(pasteboard.localPasteboard->locker.lock(), nullptr);
    clipboard->clear();
    // With the clipboard cleared as well, neither source has files left. An item with an empty
    // list must give no paste, even though localPasteboard itself is still set.
    pasteboard.localPasteboard->urls.clear();
    EXPECT_FALSE(pasteboard.itemToPaste().has_value());
}

TEST(PasteboardTest, TheSharedOneIsOverTheApplicationsClipboard) {
    // The shared pasteboard uses the application's own clipboard, and repeated calls return the
    // same object.
    EXPECT_EQ(Pasteboard::shared().generalPasteboard, QGuiApplication::clipboard());
    EXPECT_EQ(&Pasteboard::shared(), &Pasteboard::shared());
}

}  // namespace
}  // namespace cofferix
