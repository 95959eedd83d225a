/*
 * Checks where the FUSE failure window is placed and how a failed mount leads to it. The table
 * test calls the placement function alone, with a key window and a screen as plain rectangles. The
 * flow tests use real widgets: a refusing mount helper makes the locker fail, the presenter shows
 * the window, and its buttons are clicked. Windows are looked up among the application's top-level
 * widgets, so a test should not leave one visible for the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>

#include "dispatch/testing/MainLoop.h"
#include "lockers/runtime/LockerFsCalls.h"
#include "lockers/screens/FuseFailureFlow.h"
#include "lockers/screens/FuseFailureViewController.h"
#include "lockers/screens/FuseFailureWindow.h"
#include "lockers/testing/RuntimeHarness.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"

namespace {

using cofferix::FuseFailureWindow;

struct FrameRow {
    const char* name;
    // Only the size of the key window is used: a window at (30, 40) and one at (0, 0) are both
    // centred afresh. Without a key window the size is 1200 by 800.
    std::optional<QRect> key;
    QRect screen;
    QRect expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the row's namespace.
// Without it a failing row is printed as raw bytes.
void PrintTo(const FrameRow& row, std::ostream* out) {
    *out << row.name;
}

class FuseFailureFrame : public testing::TestWithParam<FrameRow> {};

TEST_P(FuseFailureFrame, CentredThenLeftAndDownAndKeptOnScreen) {
    EXPECT_EQ(FuseFailureWindow::frameFor(GetParam().key, GetParam().screen), GetParam().expected);
}

// DefaultSize: centred at (360, 140), moved to (160, 340); the bottom would be at 1140, so y goes
// back to 1080 - 800 = 280. SecondScreen: centring starts from the screen's own origin, x = 1920 +
// 440 - 200 = 2160 and y = 362 + 200 = 562.
INSTANTIATE_TEST_SUITE_P(
    Table, FuseFailureFrame,
    testing::Values(
        // Centred at (460, 190), then 200 left and 200 down, the bottom kept on screen.
        FrameRow{"KeyWindowsSize", QRect(30, 40, 1000, 700), QRect(0, 0, 1920, 1080),
                 QRect(260, 380, 1000, 700)},
        FrameRow{"DefaultSize", std::nullopt, QRect(0, 0, 1920, 1080), QRect(160, 280, 1200, 800)},
        FrameRow{"RoomBelow", QRect(0, 0, 600, 400), QRect(0, 0, 1920, 1080),
                 QRect(460, 540, 600, 400)},
        // Centred at (0, 0) already: pushed back onto the screen.
        FrameRow{"KeptOnScreen", std::nullopt, QRect(0, 0, 1200, 800), QRect(0, 0, 1200, 800)},
        FrameRow{"SecondScreen", QRect(0, 0, 400, 300), QRect(1920, 0, 1280, 1024),
                 QRect(2160, 562, 400, 300)}),
    [](const testing::TestParamInfo<FrameRow>& info) { return std::string(info.param.name); });

FuseFailureWindow* shownFailureWindow() {
    // Qt lists hidden top-level widgets too, and a closed window may not be deleted yet, hence the
    // test for visibility.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<FuseFailureWindow*>(widget);
            window && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// A real exit code 19: a mount helper that refuses everything.
TEST(FuseFailureFlow, ARealFuseFailureShowsTheWindowAndRetryStartsOneAttempt) {
    lockerstest::RuntimeHarness h;
    const QString mounterFolder = h.scratch.path() + QStringLiteral("/helper");
    ASSERT_TRUE(lockerstest::writeRefusingMounter(mounterFolder));
    QDir().mkpath(h.folder.toLocalFile() + QStringLiteral("/encrypted"));
    std::vector<QString> breadcrumbs;
    auto presenter = std::make_shared<cofferix::FuseFailurePresenter>(
        [&](const QString& control, const QString& screen) {
            breadcrumbs.push_back(control + " / " + screen);
        });
    auto c = h.collaborators();
    // The harness's file system double gives way to the real calls, so the helper really runs and
    // its exit code comes back. The changes have to be made before the locker is created from c.
    c.fs = cofferix::LockerFsExports::shared();
    c.mounterFolder = mounterFolder.toStdString();
    c.fuseFailure = presenter;
    h.locker = cofferix::Locker::create(h.folder, std::nullopt, h.type, c);
    h.locker->addStateListener(h.listener);
    int retries = 0;
    // Only counts, so the click starts no second mount and the completion count can stay at 1 to
    // the end.
    h.locker->onRetryMount = [&] { ++retries; };

    h.startMount();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return h.completionCalls > 0; }));
    // Lets work queued behind the completion run first, so that a second completion or a late
    // window would be seen by the checks.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(h.completionCalls, 1);
    EXPECT_EQ(h.error, cofferix::CommonError::Case::mountingFailed);
    EXPECT_EQ(h.mountedCalls, 0);
    EXPECT_EQ(h.locker->state(), cofferix::LockerState::unmounted);

    FuseFailureWindow* window = shownFailureWindow();
    ASSERT_TRUE(window);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window system may add its frame around the given place.
    EXPECT_EQ(window->size(), FuseFailureWindow::frameFor(std::nullopt, screen).size());
    auto* view = window->fuseFailureViewController();
    EXPECT_EQ(view->firstNumberedListLabel->text(), "1.");
    EXPECT_EQ(view->thirdNumberedListLabel->text(), "3.");

    QTest::mouseClick(view->retryMountingButton, Qt::LeftButton);
    // The click is delivered before mouseClick returns, so the retry and the hidden window can be
    // checked without running the loop.
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(breadcrumbs.size(), 1u);
    EXPECT_TRUE(breadcrumbs[0].endsWith(" / Fuse Failure"));
    // The presenter may let go of its flow only after the click has been handled, so the queue is
    // run before looking.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(presenter->fuseFailureFlow(), nullptr);
    EXPECT_EQ(h.completionCalls, 1);
}

TEST(FuseFailureFlow, TheHelpButtonOpensTheConfiguredPageAndKeepsTheWindow) {
    cofferix::FuseFailurePresenter presenter;
    presenter.present([] {});
    FuseFailureWindow* window = presenter.fuseFailureFlow()->fuseFailureWindow();
    std::vector<QUrl> opened;
    // Takes the place of the real opener, so no browser starts and the address can be inspected.
    window->fuseFailureViewController()->openURL = [&](const QUrl& url) { opened.push_back(url); };
    QTest::mouseClick(window->fuseFailureViewController()->openSettingsButton, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].scheme(), "https");
    // Unlike retry, help leaves the window open, so the user can still retry after reading the
    // page.
    EXPECT_TRUE(window->isVisible());
    window->close();
}

}  // namespace
