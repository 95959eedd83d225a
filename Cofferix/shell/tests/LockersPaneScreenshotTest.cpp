// The main window's split view with the locker list's pane after an unlock, on a private Xvfb:
// its picture is saved as lockers-pane.png in this test's output folder and checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListView>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>

#include "dispatch/testing/MainLoop.h"
#include "lockers/screens/LockerListPane.h"
#include "lockers/testing/LockerFolders.h"
#include "lockers/testing/LockerListHarness.h"
#include "shell/ScreenFactory.h"
#include "shell/ShellServices.h"
#include "uikit/windows/WindowWithoutToolbar.h"

namespace lockerstest {
namespace {

class LockersPaneScreenshot : public TwoLockersTest {};

TEST_F(LockersPaneScreenshot, ThePaneListsTheUnlockedLockersInBrightText) {
    makeHandler();
    gate->unlock(key);
    reload();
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
    dispatch::testing::drainMainQueue();
    QApplication::processEvents();

    const QImage image =
        window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    const QString folder = QStringLiteral(OUTPUT_DIR);
    QDir().mkpath(folder);
    ASSERT_TRUE(image.save(folder + QStringLiteral("/lockers-pane.png")));

    bool oneColour = true;
    for (int y = 0; y < image.height() && oneColour; ++y) {
        for (int x = 0; x < image.width() && oneColour; ++x) {
            oneColour = image.pixel(x, y) == image.pixel(0, 0);
        }
    }
    EXPECT_FALSE(oneColour) << "the window is one colour";

    auto* list = window.findChild<QListView*>(QStringLiteral("lockerList"));
    ASSERT_NE(list, nullptr);
    for (int row = 0; row < 2; ++row) {
        const QRect rect = list->visualRect(list->model()->index(row, 0))
                               .translated(list->viewport()->mapTo(&window, QPoint(0, 0)));
        int bright = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                bright += image.rect().contains(x, y) && qGray(image.pixel(x, y)) > 180;
            }
        }
        EXPECT_GT(bright, 20) << "row " << row << " holds no bright text";
    }
}

}  // namespace
}  // namespace lockerstest

// A private Xvfb for the run (its display number from -displayfd), then the application on it.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    lockerstest::useTemporaryHome();
    int fds[2];
    if (::pipe(fds) != 0) {
        return 2;
    }
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
    ::close(fds[1]);
    QByteArray display;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') {
        display.append(c);
    }
    ::close(fds[0]);
    if (display.isEmpty()) {
        return 2;
    }
    qputenv("DISPLAY", ":" + display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 2;
    {
        QApplication application(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(uikit::WindowWithoutToolbar::darkPalette());
        cofferix::loadApplicationStrings();
        result = RUN_ALL_TESTS();
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return result;
}
