/*
 * Checks the panel that opens when files could not sync, from its coordinator through its buttons
 * to what it asks of its surroundings. Cases open it over a main widget, act by mouse, key or
 * direct call, and read the recording doubles for sync requests, exports, reveals and events. An
 * export stays pending until the case finishes it, so the state during and after it can be checked
 * apart. The panel's closing is seen through a QPointer that turns null once the panel is deleted.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QTest>

#include "ReadonlyTestStrings.h"
#include "lockers/readonly/ReadOnlyErrorViewModel.h"
#include "lockers/readonly/SyncErrorFileListModel.h"
#include "lockers/records/LockerFilesOperationsCounter.h"
#include "lockers/screens/ReadOnlyErrorButtonsView.h"
#include "lockers/screens/ReadOnlyErrorHeaderView.h"
#include "lockers/screens/ReadOnlyErrorViewController.h"
#include "lockers/screens/ReadOnlyErrorViewCoordinator.h"
#include "lockers/testing/ReadonlyDoubles.h"
#include "lockers/testing/RuntimeHarness.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"

namespace {

using cofferix::CXCoreSyncFileResult;
using cofferix::EventAction;
using cofferix::FilesExportOutcome;
using cofferix::ReadOnlyErrorViewController;

CXCoreSyncFileResult file(const QString& path) {
    // No error is set, so all files made here fall into one group of the panel's list. Cases can
    // count on a single header at row 0.
    return {QStringLiteral("id-") + path, path, std::nullopt,
            cofferix::CXCoreSyncFileOperation::upload};
}

// Reduces results to their paths, in order, so that expectations can be written as plain strings.
std::vector<QString> paths(const std::vector<CXCoreSyncFileResult>& files) {
    std::vector<QString> out;
    for (const auto& f : files) {
        out.push_back(f.path);
    }
    return out;
}

class ReadOnlyErrorPanel : public testing::Test {
protected:
    void SetUp() override {
        readonlytest::installStrings();
        locker = harness.makeLocker(harness.folder);
        mainController.resize(800, 600);
        mainController.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainController));
        // Set here and not in the constructor call, so a case can clear it again to see what
        // happens without a main widget.
        coordinator.mainController = &mainController;
    }

    QPointer<ReadOnlyErrorViewController> open(std::vector<CXCoreSyncFileResult> files) {
        // Wrapped at once because closing deletes the panel: a plain pointer would dangle then,
        // while this one becomes null. The check does not stop the case, so a panel that failed to
        // open comes back as null.
        QPointer<ReadOnlyErrorViewController> panel(
            coordinator.showReadOnlyError(locker, std::move(files), reveal));
        EXPECT_TRUE(panel);
        return panel;
    }

    static bool closed(const QPointer<ReadOnlyErrorViewController>& panel) {
        // Runs the event loop while waiting, which a deferred deletion needs. It returns false if
        // the panel still exists when the wait times out, so a panel that is merely hidden does
        // not count as closed.
        return QTest::qWaitFor([&panel] { return panel.isNull(); });
    }

    // Reading the actions also checks the fields that every event must share: the category, an
    // empty label and the value 0. Cases then compare only the order and number of actions.
    std::vector<EventAction> actions() const {
        std::vector<EventAction> out;
        for (const auto& event : events) {
            EXPECT_EQ(event.category, cofferix::EventCategory::lockerShare);
            EXPECT_TRUE(event.label.isEmpty());
            EXPECT_EQ(event.value, 0);
            out.push_back(event.action);
        }
        return out;
    }

    QString mountPoint() const { return locker->mountedPath(); }

    lockerstest::RuntimeHarness harness;
    // Created in SetUp from the harness, so it is null while the members are being constructed.
    std::shared_ptr<cofferix::Locker> locker;
    QWidget mainController;
    std::shared_ptr<lockerstest::RecordingSyncStarter> starter =
        std::make_shared<lockerstest::RecordingSyncStarter>();
    std::shared_ptr<cofferix::LockerFilesOperationsCounter> counter =
        std::make_shared<cofferix::LockerFilesOperationsCounter>();
    std::shared_ptr<lockerstest::RecordingFilesExport> exporter =
        std::make_shared<lockerstest::RecordingFilesExport>();
    std::shared_ptr<lockerstest::RecordingFileReveal> reveal =
        std::make_shared<lockerstest::RecordingFileReveal>();
    std::vector<cofferix::TrackableEvent> events;
    // Must stay the last member. Its initialiser copies starter and counter, which therefore have
    // to exist already, and its two lambdas capture this and use exporter and events. Being
    // destroyed first, it never outlives what they refer to.
    cofferix::ReadOnlyErrorViewCoordinator coordinator{{
        starter,
        counter,
        [this] { return exporter; },
        [this](const cofferix::TrackableEvent& event) { events.push_back(event); },
    }};
};

TEST_F(ReadOnlyErrorPanel, ShowsTheCountAndTheTitleOverTheMainController) {
    const auto panel = open({file("a"), file("b"), file("c")});
    EXPECT_EQ(panel->headerView()->descriptionLabel()->text(),
              QStringLiteral("3 files could not sync"));
    EXPECT_EQ(panel->headerView()->topTitle()->text(), QStringLiteral("Not synced"));
    EXPECT_EQ(panel->parentWidget(), &mainController);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(panel->isVisible());
    // Three files without an error share one header, hence one top-level row.
    EXPECT_EQ(panel->filesView()->model().rowCount(), 1);
}

// The panel's picture: its background, the two plain buttons solid #4A4F57, the export's
// gradient running from #7F7AEE at the top to #6864C5 at the bottom.
TEST_F(ReadOnlyErrorPanel, ThePictureShowsTheBackgroundAndTheButtonsColours) {
    const auto panel = open({file("a"), file("b")});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.data()));
    const QImage picture = panel->grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(2, 2)).name(), QStringLiteral("#23262a"));

    const auto colourIn = [&picture, &panel](QWidget* button, double height) {
        // Picks a point 8 pixels in from the button's left edge, at the given fraction of its
        // height, and maps it to the panel's coordinates, since the picture is of the whole panel.
        const QPoint at = button->mapTo(panel.data(), QPoint(8, int(button->height() * height)));
        return QColor(picture.pixel(at));
    };
    // The casts give the braced list the one element type QWidget*, whatever types the two
    // accessors return.
    for (QWidget* plain : {static_cast<QWidget*>(panel->buttonsView()->cancelButton()),
                           static_cast<QWidget*>(panel->buttonsView()->syncWithoutSave())}) {
        EXPECT_EQ(colourIn(plain, 0.5).name(), QStringLiteral("#4a4f57"))
            << plain->objectName().toStdString();
    }
    QWidget* exportButton = panel->buttonsView()->exportAndSync();
    // If the gradient spans the whole button, red falls from 127 to 104: about 120 at 0.3 of the
    // height and 111 at 0.7. Blue falls from 238 to 197, giving about 226 and 209. The checks ask
    // for the direction and the limits rather than exact values, which rounding could shift.
    const QColor top = colourIn(exportButton, 0.3);
    const QColor bottom = colourIn(exportButton, 0.7);
    // Purple, and darker towards the bottom.
    EXPECT_GT(top.blue(), top.green() + 60);
    EXPECT_GT(top.red(), bottom.red());
    EXPECT_GT(top.blue(), bottom.blue());
    EXPECT_LE(top.red(), 0x7F);
    EXPECT_GE(bottom.red(), 0x68);
}

TEST_F(ReadOnlyErrorPanel, WithoutAMainControllerNothingOpens) {
    coordinator.mainController = nullptr;
    // The coordinator answers with null instead of opening a panel without a parent.
    EXPECT_EQ(coordinator.showReadOnlyError(locker, {file("a")}, reveal), nullptr);
}

TEST_F(ReadOnlyErrorPanel, AnEmptyListShowsZeroAndSyncsWithNothingToRevert) {
    const auto panel = open({});
    EXPECT_EQ(panel->headerView()->descriptionLabel()->text(),
              QStringLiteral("0 files could not sync"));
    EXPECT_EQ(panel->filesView()->model().rowCount(), 0);
    // The button works with an empty list too: a sync is still requested, with nothing to revert,
    // and the panel closes.
    QTest::mouseClick(panel->buttonsView()->syncWithoutSave(), Qt::LeftButton);
    ASSERT_TRUE(closed(panel));
    ASSERT_EQ(starter->requests.size(), 1u);
    EXPECT_TRUE(starter->requests[0].filesToRevert.empty());
    EXPECT_EQ(actions(), std::vector{EventAction::syncFailSyncWithoutSaving});
}

TEST_F(ReadOnlyErrorPanel, SyncWithoutSavingOnTwoOpeningsLeavesOneEntryWithTheLastFiles) {
    auto first = open({file("a"), file("b")});
    QTest::mouseClick(first->buttonsView()->syncWithoutSave(), Qt::LeftButton);
    ASSERT_TRUE(closed(first));
    auto second = open({file("c")});
    QTest::mouseClick(second->buttonsView()->syncWithoutSave(), Qt::LeftButton);
    ASSERT_TRUE(closed(second));

    // The starter's record of requests keeps both calls, with a and b in the first one. Its
    // waiting list ends up with a single entry for the locker, and that entry holds only c: the
    // later call replaces the earlier files and does not add to them.
    ASSERT_EQ(starter->requests.size(), 2u);
    for (const auto& request : starter->requests) {
        EXPECT_EQ(request.lockerUUID, locker->uuid());
        EXPECT_TRUE(request.priority);
        EXPECT_TRUE(request.showPendingStatus);
    }
    EXPECT_EQ(paths(starter->requests[0].filesToRevert),
              (std::vector{QStringLiteral("a"), QStringLiteral("b")}));
    ASSERT_EQ(starter->waitingForResync.size(), 1u);
    EXPECT_EQ(paths(starter->waitingForResync.front().filesToRevert),
              std::vector{QStringLiteral("c")});
    EXPECT_EQ(actions(), (std::vector{EventAction::syncFailSyncWithoutSaving,
                                      EventAction::syncFailSyncWithoutSaving}));
}

TEST_F(ReadOnlyErrorPanel, EveryCopyWrittenRequestsTheRevertOnceAndCloses) {
    const auto panel = open({file("a/b/c.txt"), file("top.txt")});
    // Return is the export's key.
    QTest::keyClick(panel.data(), Qt::Key_Return);
    ASSERT_EQ(exporter->calls.size(), 1u);
    EXPECT_TRUE(exporter->calls[0].fileMenuSource);
    // Each URL is the locker's mount point joined with the file's path inside it, in the order of
    // the list.
    EXPECT_EQ(exporter->calls[0].urls,
              (std::vector{QUrl::fromLocalFile(mountPoint() + "/a/b/c.txt"),
                           QUrl::fromLocalFile(mountPoint() + "/top.txt")}));
    // The locker counts as busy while the export runs.
    EXPECT_TRUE(counter->hasOperations(locker->uuid()));
    // Nothing may be reverted while copies are still being written, so the request must not appear
    // before the export reports its outcome.
    EXPECT_TRUE(starter->requests.empty());

    // Only this outcome, with every listed file among the exported URLs, leads to the revert. It
    // also ends the busy count and closes the panel.
    exporter->finish(FilesExportOutcome::written);
    ASSERT_TRUE(closed(panel));
    EXPECT_FALSE(counter->hasOperations(locker->uuid()));
    ASSERT_EQ(starter->requests.size(), 1u);
    EXPECT_EQ(paths(starter->requests[0].filesToRevert),
              (std::vector{QStringLiteral("a/b/c.txt"), QStringLiteral("top.txt")}));
    EXPECT_TRUE(starter->requests[0].priority);
    EXPECT_TRUE(starter->requests[0].showPendingStatus);
    EXPECT_EQ(actions(), std::vector{EventAction::syncFailExportAndSync});
}

struct IncompleteExport {
    const char* name;
    std::vector<QString> paths;
    // What the export reports when it is finished. A row can say written and still be incomplete,
    // if some of its paths were never passed to the export.
    FilesExportOutcome outcome;
    // What the export was asked to write, below the mount point.
    std::vector<QString> exported;
};

void PrintTo(const IncompleteExport& row, std::ostream* out) {
    *out << row.name;
}

class ReadOnlyErrorPanelIncompleteExport : public ReadOnlyErrorPanel,
                                           public testing::WithParamInterface<IncompleteExport> {};

// Checks that a file is not given up for revert unless a copy of every listed file was written.
// The panel must stay open with its full list, so the user can choose again, and the locker must
// not remain marked as busy.
TEST_P(ReadOnlyErrorPanelIncompleteExport, RevertsNothingKeepsThePanelAndReleasesTheLocker) {
    std::vector<CXCoreSyncFileResult> files;
    for (const QString& path : GetParam().paths) {
        files.push_back(file(path));
    }
    const auto panel = open(files);
    QTest::mouseClick(panel->buttonsView()->exportAndSync(), Qt::LeftButton);
    ASSERT_EQ(exporter->calls.size(), 1u);
    std::vector<QUrl> expected;
    for (const QString& path : GetParam().exported) {
        expected.push_back(QUrl::fromLocalFile(mountPoint() + "/" + path));
    }
    EXPECT_EQ(exporter->calls[0].urls, expected);
    EXPECT_TRUE(counter->hasOperations(locker->uuid()));

    exporter->finish(GetParam().outcome);
    // Lets events that are already queued run, so that a reaction posted by the finished export
    // would show in the checks that follow.
    QCoreApplication::processEvents();
    EXPECT_FALSE(counter->hasOperations(locker->uuid()));
    EXPECT_TRUE(starter->requests.empty());
    ASSERT_FALSE(panel.isNull());
    EXPECT_TRUE(panel->isVisible());
    // The files are still listed.
    EXPECT_EQ(panel->filesView()->model().rowCount(panel->filesView()->model().index(0, 0)),
              int(GetParam().paths.size()));
}

// The first two rows fail through the outcome. The last two report written but leave a path out:
// docs/../../secret goes down one level and up two, ending above the mount point, and /etc/passwd
// is absolute. One file left out is enough to stop the revert of the other as well.
INSTANTIATE_TEST_SUITE_P(
    ReadOnlyErrorPanel, ReadOnlyErrorPanelIncompleteExport,
    testing::Values(
        IncompleteExport{"Cancelled", {"a.txt"}, FilesExportOutcome::cancelled, {"a.txt"}},
        IncompleteExport{
            "ACopyFailed", {"a.txt", "b.txt"}, FilesExportOutcome::failed, {"a.txt", "b.txt"}},
        IncompleteExport{"APathClimbsOut",
                         {"a.txt", "docs/../../secret"},
                         FilesExportOutcome::written,
                         {"a.txt"}},
        IncompleteExport{
            "AnAbsolutePath", {"/etc/passwd", "b.txt"}, FilesExportOutcome::written, {"b.txt"}}),
    [](const testing::TestParamInfo<IncompleteExport>& info) { return info.param.name; });

TEST_F(ReadOnlyErrorPanel, EscapeClosesWithoutEventOrSync) {
    const auto panel = open({file("a")});
    QTest::keyClick(panel.data(), Qt::Key_Escape);
    ASSERT_TRUE(closed(panel));
    // Escape leaves no event, unlike the cancel button in the next case, which records one.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(starter->requests.empty());
    EXPECT_TRUE(exporter->calls.empty());
}

TEST_F(ReadOnlyErrorPanel, CancelRecordsItsEventAndCloses) {
    const auto panel = open({file("a")});
    QTest::mouseClick(panel->buttonsView()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(closed(panel));
    EXPECT_EQ(actions(), std::vector{EventAction::syncFailCancel});
    EXPECT_TRUE(starter->requests.empty());
}

TEST_F(ReadOnlyErrorPanel, TheRowArrowRevealsTheFileThenCloses) {
    const auto panel = open({file("docs/a.txt")});
    // Calls the delegate method directly with a freshly made result, so no click on the row is
    // needed. What matters is the path in the result, not the identity of the object.
    panel->didClickFile(file("docs/a.txt"));
    ASSERT_TRUE(closed(panel));
    ASSERT_EQ(reveal->reveals.size(), 1u);
    EXPECT_EQ(reveal->reveals[0].path, QStringLiteral("docs/a.txt"));
    EXPECT_EQ(reveal->reveals[0].lockerUUID, locker->uuid());
    EXPECT_TRUE(events.empty());
}

TEST_F(ReadOnlyErrorPanel, AFileOutsideTheLockerIsNotRevealed) {
    const auto panel = open({file("../outside")});
    // The path climbs out of the locker, so no reveal is asked for and the panel stays open.
    panel->didClickFile(file("../outside"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(reveal->reveals.empty());
    ASSERT_FALSE(panel.isNull());
    EXPECT_TRUE(panel->isVisible());
}

TEST(ReadOnlyErrorFileURL, JoinsOnlyPathsThatStayInsideTheLocker) {
    const QUrl root = QUrl::fromLocalFile(QStringLiteral("/run/Volumes/.0x.locker"));
    using cofferix::ReadOnlyErrorViewModel;
    EXPECT_EQ(ReadOnlyErrorViewModel::fileURL(root, QStringLiteral("a/b/c.txt")),
              QUrl::fromLocalFile(QStringLiteral("/run/Volumes/.0x.locker/a/b/c.txt")));
    // Dots at the start or end of a name are harmless: only a component that is exactly ".." moves
    // up a level, so ..a/b.. is joined as it stands.
    EXPECT_EQ(ReadOnlyErrorViewModel::fileURL(root, QStringLiteral("..a/b..")),
              QUrl::fromLocalFile(QStringLiteral("/run/Volumes/.0x.locker/..a/b..")));
    // Each of these is refused: the empty path names no file, /etc/passwd is absolute, and both
    // ".." and a/../../b end above the root. The path a/.. comes back to the root itself, which is
    // no file inside it.
    for (const char* unsafe : {"", "/etc/passwd", "..", "a/../../b", "a/.."}) {
        EXPECT_FALSE(ReadOnlyErrorViewModel::fileURL(root, QLatin1String(unsafe))) << unsafe;
    }
    // Without a root there is nothing to join to, so even a plain name gives no URL.
    EXPECT_FALSE(ReadOnlyErrorViewModel::fileURL(QUrl(), QStringLiteral("a")));
}

}  // namespace
