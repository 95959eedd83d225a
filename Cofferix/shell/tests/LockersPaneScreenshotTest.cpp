// The main window's split view with the locker list's pane after an unlock, on a private Xvfb:
// its picture is saved as lockers-pane.png in this test's output folder and checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListView>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include "PrivateDisplay.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/screens/LockerListPane.h"
#include "lockers/testing/LockerFolders.h"
#include "lockers/testing/LockerListHarness.h"
#include "shell/ScreenFactory.h"

namespace lockerstest {
namespace {

class LockersPaneScreenshot : public TwoLockersTest {};

TEST_F(LockersPaneScreenshot, ThePaneListsTheUnlockedLockersInBrightText) {
    makeHandler();
    gate->unlock(key);
    reload();
    // The pane is built only once the first locker has reached the mounted state.
    ASSERT_TRUE(waitFor(handler->userLockers().at(0), cofferix::LockerState::mounted));

    cofferix::ScreenFactory screens;
    screens.setLeftSidebar([this] {
        return new cofferix::LockerListPane(handler,
                                            {[] {}, [](const QString&, const QString&) {}});
    });
    QMainWindow window;
    window.setCentralWidget(screens.makeSplitView());
    window.resize(900, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The picture comes from the screen, so work queued by the unlock and the window's own pending
    // events run before it is taken.
    dispatch::testing::drainMainQueue();
    QApplication::processEvents();

    const QImage image =
        window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    const QString folder = QStringLiteral(OUTPUT_DIR);
    QDir().mkpath(folder);
    ASSERT_TRUE(image.save(folder + QStringLiteral("/lockers-pane.png")));

    bool oneColour = true;
    // Both loops stop at the first pixel that differs from the top left one; only a blank picture
    // is read to its end.
    for (int y = 0; y < image.height() && oneColour; ++y) {
        for (int x = 0; x < image.width() && oneColour; ++x) {
            oneColour = image.pixel(x, y) == image.pixel(0, 0);
        }
    }
    EXPECT_FALSE(oneColour) << "the window is one colour";

    auto* list = window.findChild<QListView*>(QStringLiteral("lockerList"));
    ASSERT_NE(list, nullptr);
    for (int row = 0; row < 2; ++row) {
        // visualRect answers in viewport coordinates, while the picture has the window's, so the
        // rectangle is moved by the viewport's offset. A missing row gives an empty rectangle,
        // whose count stays 0 and fails below.
        const QRect rect = list->visualRect(list->model()->index(row, 0))
                               .translated(list->viewport()->mapTo(&window, QPoint(0, 0)));
        int bright = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                // Each pixel adds 0 or 1. The bounds check comes first because a row may reach
                // past the picture's edge, where pixel() has no valid value.
                bright += image.rect().contains(x, y) && qGray(image.pixel(x, y)) > 180;
            }
        }
        EXPECT_GT(bright, 20) << "row " << row << " holds no bright text";
    }
}

}  // namespace
}  // namespace lockerstest

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The home folder is replaced before any test runs, so the lockers made here stay out of the
    // real one.
    lockerstest::useTemporaryHome();
    return cofferix::testing::runOnAPrivateDisplay(argc, argv, [] { return RUN_ALL_TESTS(); });
}
