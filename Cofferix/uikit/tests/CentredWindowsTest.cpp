/*
 * Checks where a window is placed when it is shown centred: on the active main window if there is
 * one, otherwise on the screen, and unmoved if it has no native window yet. The helpers set and
 * compare whole frames, title bar included, so the results do not depend on the platform's
 * decorations. A main window has to be active, not just visible, before the call under test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "uikit/windows/CentredWindows.h"

// Stands in for the shell's main window, which the kit tells by its class name.
namespace cofferix {
// Q_OBJECT puts the qualified name cofferix::MainWindow into the meta-object; without it the class
// would report itself as QMainWindow. It also makes the .moc include at the end necessary.
class MainWindow : public QMainWindow {
    Q_OBJECT
};
}  // namespace cofferix

using namespace uikit;

namespace {

void makeActive(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Places the window's frame, title bar and borders included, as the arithmetic reads frames.
void setFrame(QWidget& window, const QRect& frame) {
    (void)window.winId();
    // setGeometry() takes the area inside the frame, so the margins come off first. They are read
    // from windowHandle(), which is null until winId() has created the native window.
    window.setGeometry(frame.marginsRemoved(window.windowHandle()->frameMargins()));
}

// A window of a 400 × 300 frame with its native window made, as a loaded window is.
std::unique_ptr<QWidget> loadedWindow() {
    auto window = std::make_unique<QWidget>();
    setFrame(*window, QRect(0, 0, 400, 300));
    return window;
}

// 200 and 150 are half of the 400 × 300 frame, so this holds only for windows from loadedWindow().
QPoint screenCentredOrigin(const QWidget& window) {
    const QRect area = window.screen()->availableGeometry();
    return {area.x() + area.width() / 2 - 200, area.y() + area.height() / 2 - 150};
}

}  // namespace

TEST(CentredWindows, AWindowLandsOnTheCentreOfTheActiveMainWindow) {
    cofferix::MainWindow main;
    setFrame(main, QRect(100, 100, 1000, 700));
    makeActive(main);
    ASSERT_EQ(main.frameGeometry(), QRect(100, 100, 1000, 700));
    auto window = loadedWindow();
    showCentredOnMainWindow(*window);
    // The main window's centre is (100 + 500, 100 + 350) = (600, 450); less half the frame this
    // gives (400, 300).
    EXPECT_EQ(window->frameGeometry(), QRect(400, 300, 400, 300));
    EXPECT_TRUE(window->isVisible());
}

TEST(CentredWindows, WithAnotherWindowActiveItIsCentredOnTheScreen) {
    cofferix::MainWindow main;
    setFrame(main, QRect(100, 100, 1000, 700));
    main.show();
    QWidget other;
    other.setGeometry(50, 60, 300, 200);
    makeActive(other);
    auto window = loadedWindow();
    showCentredOnMainWindow(*window);
    EXPECT_EQ(window->frameGeometry().topLeft(), screenCentredOrigin(*window));
}

TEST(CentredWindows, AMainWindowBeingDestroyedDoesNotCount) {
    cofferix::MainWindow main;
    setFrame(main, QRect(100, 100, 1000, 700));
    makeActive(main);
    // The window is still active and visible, so the property alone rules it out.
    main.setProperty("beingDestroyed", true);
    auto window = loadedWindow();
    showCentredOnMainWindow(*window);
    EXPECT_EQ(window->frameGeometry().topLeft(), screenCentredOrigin(*window));
}

TEST(CentredWindows, AWindowWithoutItsNativeWindowIsShownWhereItIs) {
    cofferix::MainWindow main;
    setFrame(main, QRect(100, 100, 1000, 700));
    makeActive(main);
    QWidget window;
    window.setGeometry(10, 20, 400, 300);
    // Confirms the precondition: a plain QWidget has no window handle before it is shown.
    ASSERT_EQ(window.windowHandle(), nullptr);
    showCentredOnMainWindow(window);
    EXPECT_EQ(window.geometry(), QRect(10, 20, 400, 300));
    EXPECT_TRUE(window.isVisible());
}

#include "CentredWindowsTest.moc"
