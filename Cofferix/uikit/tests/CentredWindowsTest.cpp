#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "support/Rendering.h"
#include "uikit/controls/LocationPopUpButtonCell.h"
#include "uikit/windows/CentredWindows.h"

// Stands in for the shell's main window, which the kit tells by its class name.
namespace cofferix {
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
    window.setGeometry(frame.marginsRemoved(window.windowHandle()->frameMargins()));
}

// A window of a 400 × 300 frame with its native window made, as a loaded window is.
std::unique_ptr<QWidget> loadedWindow() {
    auto window = std::make_unique<QWidget>();
    setFrame(*window, QRect(0, 0, 400, 300));
    return window;
}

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
    ASSERT_EQ(window.windowHandle(), nullptr);
    showCentredOnMainWindow(window);
    EXPECT_EQ(window.geometry(), QRect(10, 20, 400, 300));
    EXPECT_TRUE(window.isVisible());
}

TEST(LocationPopUpButtonCell, TheButtonFollowsTheTrailingEdgeAndTheVerticalCentre) {
    QWidget window;
    auto* box = new QComboBox(&window);
    box->addItems({QStringLiteral("Documents"), QStringLiteral("Other location…")});
    box->setGeometry(0, 0, 200, 30);
    LocationPopUpButtonCell* button = LocationPopUpButtonCell::install(*box);
    window.resize(400, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    box->resize(320, 40);
    const QRect frame = button->geometry();
    EXPECT_EQ(frame.size(), QSize(16, 16));
    EXPECT_EQ(box->width() - (frame.x() + frame.width()), 2);
    EXPECT_DOUBLE_EQ(frame.y() + frame.height() / 2.0, box->height() / 2.0);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(LocationPopUpButtonCell::install(*box), button);
    EXPECT_EQ(box->findChildren<LocationPopUpButtonCell*>().size(), 1);
}

TEST(LocationPopUpButtonCell, ABoxWithoutAWindowIsDecoratedOnceShown) {
    QComboBox box;
    LocationPopUpButtonCell* button = LocationPopUpButtonCell::install(box);
    box.resize(240, 28);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->geometry(), QRect(222, 6, 16, 16));
}

TEST(LocationPopUpButtonCell, DrawsThePurpleGradientUnderWhiteArrows) {
    QComboBox box;
    LocationPopUpButtonCell* button = LocationPopUpButtonCell::install(box);
    const QImage image = uikit::testing::render(*button);
    // Left of the icon, top to bottom: from the first colour towards the second.
    const QColor top = image.pixelColor(2, 1);
    const QColor bottom = image.pixelColor(2, 14);
    EXPECT_TRUE(uikit::testing::near(top, LocationPopUpButtonCell::gradientTop(), 12))
        << uikit::testing::describe(top).toStdString();
    EXPECT_TRUE(uikit::testing::near(bottom, LocationPopUpButtonCell::gradientBottom(), 12))
        << uikit::testing::describe(bottom).toStdString();
    // The corners are curved: the outermost pixel stays clear.
    EXPECT_LT(image.pixelColor(0, 0).alpha(), 128);
    int white = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            white += pixel.red() > 220 && pixel.green() > 220 && pixel.blue() > 220;
        }
    }
    EXPECT_GT(white, 4) << "no arrows drawn";
}

#include "CentredWindowsTest.moc"
