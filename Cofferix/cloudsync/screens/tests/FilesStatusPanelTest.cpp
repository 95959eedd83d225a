/*
 * Tests the panel that lists files that failed to sync, with its two outside partners replaced by
 * recorders. The fixture gives the panel both recorders, fills it with two files and opens it.
 * Each test then presses buttons or chooses files and checks what was recorded and whether the
 * panel closed. A locker is set only by the tests that need one, since the panel starts without.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <vector>

#include "cloudsync/screens/FilesStatusPanelViewController.h"
#include "lockers/ports/LockerSyncRunning.h"
#include "lockers/ports/SyncErrorViewFileDelegate.h"
#include "lockers/readonly/SyncErrorFileListModel.h"
#include "lockers/runtime/Locker.h"
#include "lockers/testing/LockerFolders.h"
#include "lockers/testing/RuntimeHarness.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"

namespace {

using namespace cofferix;

// The arguments of one requestLockerSync() call, copied so that they can be checked after the call
// has returned.
struct SyncRequest {
    std::shared_ptr<Locker> locker;
    bool showPendingStatus;
    std::vector<CXCoreSyncFileResult> filesToRevert;
    bool priority;
};

// Stands in for the sync starter: it notes each request in order and syncs nothing.
class RecordingSyncStarter final : public CloudLockerSyncRequesting {
public:
    void requestLockerSync(const std::shared_ptr<Locker>& locker, bool showPendingStatus,
                           const std::vector<CXCoreSyncFileResult>& filesToRevert,
                           bool priority) override {
        requests.push_back({locker, showPendingStatus, filesToRevert, priority});
    }
    std::vector<SyncRequest> requests;
};

// Notes each reveal as the file's path and its locker, and opens nothing.
class RecordingFileDelegate final : public SyncErrorViewFileDelegate {
public:
    void revealFileInLockerBrowser(const CXCoreSyncFileResult& file,
                                   const std::shared_ptr<Locker>& locker) override {
        revealed.emplace_back(file.path, locker);
    }
    std::vector<std::pair<QString, std::shared_ptr<Locker>>> revealed;
};

// Only the path is set; the other fields keep their defaults.
CXCoreSyncFileResult failedFile(const char* path) {
    CXCoreSyncFileResult file;
    file.path = QString::fromUtf8(path);
    return file;
}

class FilesStatusPanel : public ::testing::Test {
protected:
    FilesStatusPanel() : panel(starter) {
        panel.setFileDelegate(fileDelegate);
        // The subtitle's 3 is plain text: the list holds just the two files passed here, which is
        // the count the first test expects.
        panel.configure(QStringLiteral("Some files could not be synced"),
                        QStringLiteral("3 files failed"), QStringLiteral("Try again"),
                        QStringLiteral("Cancel"), {failedFile("a.txt"), failedFile("b/c.txt")});
        panel.open();
    }

    std::shared_ptr<Locker> locker() {
        // Makes a locker on each call, so a test calls this once and compares against the pointer
        // it kept.
        return harness.makeLocker(folders.makeFolder(QStringLiteral("Work.locker")));
    }

    lockerstest::LockerFolders folders;
    lockerstest::RuntimeHarness harness{LockerType::cloud};
    std::shared_ptr<RecordingSyncStarter> starter = std::make_shared<RecordingSyncStarter>();
    std::shared_ptr<RecordingFileDelegate> fileDelegate = std::make_shared<RecordingFileDelegate>();
    // Declared after the recorders because members are built in this order and the constructor
    // hands `starter` to the panel.
    FilesStatusPanelViewController panel;
};

TEST_F(FilesStatusPanel, TryAgainQueuesTheLockerFirstWithThePendingStateThenCloses) {
    EXPECT_EQ(panel.titleLabel()->text(), QStringLiteral("Some files could not be synced"));
    EXPECT_EQ(panel.primaryButton()->text(), QStringLiteral("Try again"));
    EXPECT_EQ(panel.filesListView()->model().viewModel().files()->size(), 2u);
    const auto shown = locker();
    panel.setLocker(shown);
    panel.primaryButton()->click();
    // Stops the test on a wrong count, as indexing an empty vector below would be undefined.
    ASSERT_EQ(starter->requests.size(), 1u);
    EXPECT_EQ(starter->requests[0].locker, shown);
    EXPECT_TRUE(starter->requests[0].showPendingStatus);
    EXPECT_TRUE(starter->requests[0].filesToRevert.empty());
    EXPECT_TRUE(starter->requests[0].priority);
    EXPECT_FALSE(panel.isVisible());
    // Made once and reused: it keeps its locker.
    EXPECT_EQ(panel.locker(), shown);
}

TEST_F(FilesStatusPanel, WithoutALockerTryAgainAndFileChoicesDoNothing) {
    // Called directly rather than by a click, so the action itself is shown to do nothing without
    // a locker, whatever the button's state.
    panel.primaryButtonAction();
    panel.didClickFile(failedFile("a.txt"));
    EXPECT_TRUE(starter->requests.empty());
    EXPECT_TRUE(fileDelegate->revealed.empty());
    EXPECT_TRUE(panel.isVisible());
    // The cancel button closes the panel even without a locker.
    panel.secondaryButton()->click();
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(FilesStatusPanel, AChosenFileIsRevealedThroughTheDelegateUnlessItsPathLeavesTheLocker) {
    const auto shown = locker();
    panel.setLocker(shown);
    // An empty path, an absolute one and two that climb out. In "b/../../x" the first ".." cancels
    // "b" and the second leaves the locker, so looking only at the start of the path would miss
    // it.
    for (const char* outside : {"", "/etc/passwd", "../other.txt", "b/../../x"}) {
        panel.didClickFile(failedFile(outside));
        EXPECT_TRUE(panel.isVisible()) << outside;
    }
    EXPECT_TRUE(fileDelegate->revealed.empty());
    // The same panel still accepts a path inside the locker, so the refusals above leave it
    // usable; this choice closes it.
    panel.didClickFile(failedFile("b/c.txt"));
    ASSERT_EQ(fileDelegate->revealed.size(), 1u);
    EXPECT_EQ(fileDelegate->revealed[0].first, QStringLiteral("b/c.txt"));
    EXPECT_EQ(fileDelegate->revealed[0].second, shown);
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(FilesStatusPanel, PaintsThePanelBackground) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QImage drawn = panel.grab().toImage();
    // A pixel near the top left corner must match exactly, with no tolerance.
    EXPECT_EQ(QColor(drawn.pixel(3, 3)), QColor(35, 38, 42));
}

}  // namespace
