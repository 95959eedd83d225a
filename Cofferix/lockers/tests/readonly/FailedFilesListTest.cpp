/*
 * Checks the list of files that failed to sync, first as a tree model and then as a widget.
 * Results go in through the model's view model and take effect on reload, which groups them under
 * one header per failure title, with the files as child rows. The view cases show that tree in an
 * exposed window with its groups opened, then look at row geometry, colours and clicks. The
 * strings are installed before a model is reloaded, since the expected titles depend on them.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QImage>
#include <QTest>

#include "ReadonlyTestStrings.h"
#include "lockers/readonly/SyncErrorFileListModel.h"
#include "lockers/screens/FileStatusCell.h"
#include "lockers/screens/SyncErrorFilesOutlineView.h"

namespace {

using cofferix::CXCoreError;
using cofferix::CXCoreErrorType;
using cofferix::CXCoreSyncFileResult;
using cofferix::SyncErrorFileListModel;

// Builds a result whose id comes from its path: file("a.txt") gets the id "id-a.txt". Without a
// second argument it carries no error, which the model puts under "Unable to sync".
CXCoreSyncFileResult file(const char* path, std::optional<CXCoreError> error = std::nullopt) {
    return {QStringLiteral("id-") + QLatin1String(path), QLatin1String(path), std::move(error),
            cofferix::CXCoreSyncFileOperation::upload};
}

// Every error made here has the same message, so the titles expected below can differ only through
// the type.
CXCoreError coreError(CXCoreErrorType type) {
    return CXCoreError::executionError({type, QStringLiteral("core says no")});
}

const CXCoreError kReadOnly = coreError(CXCoreErrorType::cxSyncNoWritePermission);
const CXCoreError kAlpha = coreError(CXCoreErrorType::cxSyncFailedToMigrateJournal);
// An error of this type is listed under the same general title as a file without any error.
const CXCoreError kNoText = coreError(CXCoreErrorType::cxNetCurlGlobalInit);

// The headers, each followed by its file rows' names, as the model answers them.
std::vector<std::string> outline(const SyncErrorFileListModel& model) {
    std::vector<std::string> rows;
    // Walks two levels: top-level rows are headers, and each header is the parent index of its
    // file rows. File names get two leading spaces, so an expected outline shows which level a row
    // came from.
    for (int group = 0; group < model.rowCount(); ++group) {
        const QModelIndex header = model.index(group, 0);
        rows.push_back(header.data().toString().toStdString());
        for (int row = 0; row < model.rowCount(header); ++row) {
            rows.push_back("  " + model.index(row, 0, header).data().toString().toStdString());
        }
    }
    return rows;
}

struct GroupingRow {
    const char* name;
    // Absent and empty are separate inputs, and both must give a model without rows.
    std::optional<std::vector<CXCoreSyncFileResult>> files;
    std::vector<std::string> outline;
};

void PrintTo(const GroupingRow& row, std::ostream* out) {
    *out << row.name;
}

class FailedFilesListGrouping : public testing::TestWithParam<GroupingRow> {
protected:
    void SetUp() override { readonlytest::installStrings(); }
};

// The whole outline is compared at once, so a wrong title, count, group order or file order each
// fails the row.
TEST_P(FailedFilesListGrouping, GroupsByReasonSortedByTitleWithCounts) {
    SyncErrorFileListModel model;
    model.viewModel().setFiles(GetParam().files);
    model.reload();
    EXPECT_EQ(outline(model), GetParam().outline);
}

// In the last row the input order is z1, u1, r1, a1, r2, u2. The titles come out in ascending
// order, while files within a group keep their input order: r1 before r2, and u1 before u2. u1 has
// no error and u2 has kNoText, yet they form one group with the count 2.
INSTANTIATE_TEST_SUITE_P(
    FailedFilesList, FailedFilesListGrouping,
    testing::Values(
        GroupingRow{"Absent", std::nullopt, {}},
        GroupingRow{"Empty", std::vector<CXCoreSyncFileResult>{}, {}},
        GroupingRow{"AllWithoutError",
                    std::vector{file("a.txt"), file("docs/b.txt"), file("c.txt", kNoText)},
                    {"Unable to sync (3)", "  a.txt", "  b.txt", "  c.txt"}},
        // Two different errors (no token, no client) with one description share a group.
        GroupingRow{"EqualDescriptionsShareAGroup",
                    std::vector{file("one", CXCoreError::tokenNotFound()),
                                file("two", CXCoreError::clientNotInitialised())},
                    {"Zeta failure (2)", "  one", "  two"}},
        GroupingRow{
            "TitlesAscendingWhateverTheResultOrder",
            std::vector{file("z1", CXCoreError::tokenNotFound()), file("u1"), file("r1", kReadOnly),
                        file("a1", kAlpha), file("r2", kReadOnly), file("u2", kNoText)},
            {"Alpha failure (1)", "  a1", "Read-only (2)", "  r1", "  r2", "Unable to sync (2)",
             "  u1", "  u2", "Zeta failure (1)", "  z1"}}),
    [](const testing::TestParamInfo<GroupingRow>& info) { return info.param.name; });

TEST(FailedFilesList, FileRowsShowTheLastComponentOfThePath) {
    EXPECT_EQ(cofferix::syncErrorFileName(QStringLiteral("a/b/c.txt")), QStringLiteral("c.txt"));
    EXPECT_EQ(cofferix::syncErrorFileName(QStringLiteral("x")), QStringLiteral("x"));
    readonlytest::installStrings();
    SyncErrorFileListModel model;
    model.viewModel().setFiles(std::vector{file("a/b/c.txt"), file("x")});
    model.reload();
    const QModelIndex header = model.index(0, 0);
    EXPECT_EQ(model.index(0, 0, header).data().toString(), QStringLiteral("c.txt"));
    EXPECT_EQ(model.index(1, 0, header).data().toString(), QStringLiteral("x"));
    // The row shows only c.txt, but the result behind it keeps the full path, which is what a
    // click has to pass on. A header stands for no file and answers with an empty optional.
    EXPECT_EQ(model.file(model.index(0, 0, header))->path, QStringLiteral("a/b/c.txt"));
    EXPECT_FALSE(model.file(header).has_value());
}

TEST(FailedFilesList, PassesTheItemModelTesterThroughReloads) {
    readonlytest::installStrings();
    SyncErrorFileListModel model;
    // The tester listens to the model's signals and checks its indexes, parents and row counts as
    // it changes. In Fatal mode an inconsistency ends the program instead of being logged. It has
    // to be attached before the first reload to watch them all.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The reloads go from two groups, with a and c under one header and b under the other, to a
    // single group, and then to none, so rows are both added and removed while the tester watches.
    model.viewModel().setFiles(std::vector{file("a", kReadOnly), file("b"), file("c", kReadOnly)});
    model.reload();
    model.viewModel().setFiles(std::vector{file("d", kAlpha)});
    model.reload();
    model.viewModel().setFiles(std::nullopt);
    model.reload();
    EXPECT_EQ(model.rowCount(), 0);
}

// The list shown offscreen with its groups opened.
class FailedFilesListView : public testing::Test {
protected:
    void SetUp() override {
        readonlytest::installStrings();
        view.resize(360, 300);
        view.setDelegate(&delegate);
        // Gives two groups: Read-only with two files as group 0, and Unable to sync with three as
        // group 1. The row numbers used in the cases below rely on this order.
        view.model().viewModel().setFiles(std::vector{file("r/one.txt", kReadOnly),
                                                      file("r/two.txt", kReadOnly), file("u1"),
                                                      file("u2"), file("u3")});
        view.reloadData();
        // Comes after reloadData because expandAll opens only rows that exist by then. Without it
        // the file rows would have no visible rectangle to click.
        view.outlineView()->expandAll();
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Records the full path of each clicked file in order, so a case can check both which rows
    // reported and how often.
    struct Clicks final : cofferix::SyncErroFilesOutlineViewDelegate {
        void didClickFile(const CXCoreSyncFileResult& clicked) override {
            paths.push_back(clicked.path);
        }
        std::vector<QString> paths;
    };

    // Without a child this gives the group's header, otherwise the file row below it: row(1, 2) is
    // u3.
    QModelIndex row(int group, std::optional<int> child = std::nullopt) {
        const QModelIndex header = view.model().index(group, 0);
        return child ? view.model().index(*child, 0, header) : header;
    }

    void clickArrowArea(const QModelIndex& index) {
        const QRect rect = view.outlineView()->visualRect(index);
        // Where a file row's arrow is; a header has none there.
        const QRect arrow = cofferix::FileStatusCell::arrowRect(row(1, 0), rect);
        QTest::mouseClick(view.outlineView()->viewport(), Qt::LeftButton, {}, arrow.center());
    }

    // Declared before the view, so it is destroyed after it and the delegate pointer stays valid
    // for the view's whole life.
    Clicks delegate;
    cofferix::SyncErrorFilesOutlineView view;
};

TEST_F(FailedFilesListView, HeaderRowsHaveNoArrowOrIconAndFileArrowsReachTheDelegate) {
    // The same rectangle is used for the header and for the file, so the difference in the results
    // comes from the index and not from the size of the row.
    const QRect rect = view.outlineView()->visualRect(row(0));
    EXPECT_TRUE(cofferix::FileStatusCell::arrowRect(row(0), rect).isEmpty());
    EXPECT_TRUE(cofferix::FileStatusCell::iconRect(row(0), rect).isEmpty());
    EXPECT_FALSE(cofferix::FileStatusCell::arrowRect(row(0, 0), rect).isEmpty());
    EXPECT_FALSE(cofferix::FileStatusCell::iconRect(row(0, 0), rect).isEmpty());

    clickArrowArea(row(0));
    EXPECT_TRUE(delegate.paths.empty());
    clickArrowArea(row(0, 1));
    clickArrowArea(row(1, 2));
    // The header click added nothing. The two file clicks arrive in order and with full paths:
    // row(0, 1) as r/two.txt and row(1, 2) as u3.
    EXPECT_EQ(delegate.paths, (std::vector{QStringLiteral("r/two.txt"), QStringLiteral("u3")}));
}

TEST_F(FailedFilesListView, OddVisibleRowsAreLighter) {
    const QImage picture = view.outlineView()->viewport()->grab().toImage();
    // Read-only (2), one, two, Unable to sync (3), u1, u2, u3.
    for (int visible = 0; visible < 7; ++visible) {
        // The probe sits two pixels from the right edge and 12 below the top of its row. The row's
        // position is computed from rowHeight, so rows of another height would shift the later
        // probes.
        const QPoint probe(picture.width() - 2,
                           visible * cofferix::SyncErrorFilesOutlineView::rowHeight + 12);
        const QColor expected = visible % 2 == 1
                                    ? cofferix::SyncErrorFilesOutline::lightRowColor()
                                    : cofferix::SyncErrorFilesOutline::backgroundColor();
        EXPECT_EQ(QColor(picture.pixel(probe)).name(), expected.name()) << "row " << visible;
    }
    EXPECT_EQ(view.outlineView()->visualRect(row(1, 2)).height(),
              cofferix::SyncErrorFilesOutlineView::rowHeight);
}

}  // namespace
