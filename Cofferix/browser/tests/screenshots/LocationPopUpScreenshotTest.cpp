// The create-locker panel with a local locker chosen, on a private Xvfb: the location pop-up's
// arrow button is drawn at the row's trailing edge. The picture is saved as location-popup.png
// in this test's output folder and checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "PrivateDisplay.h"
#include "ShellFakes.h"
#include "api/testing/RecordingDoubles.h"
#include "cloudsync/disk/CloudDirectoryProvider.h"
#include "lockers/screens/CreateLockerPanelViewController.h"
#include "shell/KitBridges.h"
#include "tools/testing/PictureChecks.h"
#include "uikit/controls/LocationPopUpButtonCell.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/text/ItemNames.h"

namespace {

using namespace cofferix;

// Allows 12 either way in each channel, and all three must fit: a red of 200 takes 188 to 212.
// Exact equality would be too strict for shades of a gradient.
bool nearColour(QRgb pixel, const QColor& colour) {
    return std::abs(qRed(pixel) - colour.red()) <= 12 &&
           std::abs(qGreen(pixel) - colour.green()) <= 12 &&
           std::abs(qBlue(pixel) - colour.blue()) <= 12;
}

// The widget's rectangle in the window's coordinates rather than its parent's. The window has to
// be an ancestor of the widget, as mapTo requires.
QRect frameIn(const QWidget& widget, const QWidget& window) {
    return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

TEST(LocationPopUpScreenshot, TheLocationRowShowsThePurpleArrowButton) {
    QTemporaryDir home;
    // The home starts with a Cofferix folder; all of it is removed with the temporary directory at
    // the end of the test.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Cofferix")));
    apitest::LogCapture log;
    CreateLockerViewModel::Collaborators c;
    c.home = home.path();
    c.currentUserId = [] { return std::optional<std::int64_t>(42); };
    c.cloudDirectory = std::make_shared<CloudDirectoryProvider>(home.path());
    // Does nothing, so no locker is mounted through this callback; the test needs the panel only
    // up to the location row.
    c.mountLockerAndMarkItAsPresented = [](const QUrl&, const std::optional<QString>&, LockerType,
                                           int, CreateLockerViewModel::OnSuccess) {};
    c.hasForbiddenFileNameCharacters = &cofferix::hasForbiddenFileNameCharacters;
    c.startsOrEndsWithSpaceOrDot = &uikit::startsOrEndsWithSpaceOrDot;
    c.standardFolder = [](QStandardPaths::StandardLocation) { return QString(); };
    // Only a pointer is kept, so the log is declared before the window and the panel and outlives
    // them.
    c.logger = &log.logger();
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A QPointer turns null if the panel is deleted, where a plain pointer would dangle. The
    // collaborators are moved in and must not be used after this call.
    QPointer<CreateLockerPanelViewController> panel =
        presentCreateLockerPanel(&window, LockerCreationSource::createFromLeftSidebar, std::move(c),
                                 std::make_shared<cofferix::testing::RecordingDialogPresenter>());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    auto* local = panel->findChild<uikit::LockerButton*>(QStringLiteral("localButton"));
    ASSERT_NE(local, nullptr);
    // Choosing a local locker is what brings up the location row, so the click comes before the
    // search for the picker.
    QTest::mouseClick(local, Qt::LeftButton);
    auto* picker = panel->findChild<QComboBox*>(QStringLiteral("locationPicker"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker->window()));
    auto* button = picker->findChild<uikit::LocationPopUpButtonCell*>();
    ASSERT_NE(button, nullptr);
    // Waits for the button itself, as an exposed window does not yet mean that this child is
    // visible. The events handled next let pending painting finish before the grab.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }));
    QApplication::processEvents();

    QWidget& shown = *picker->window();
    // Taken from the screen and not rendered from the widget, so it holds what was really drawn.
    // RGB32 has no alpha, which lets the pixels be compared by colour alone.
    const QImage image =
        shown.screen()->grabWindow(shown.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    const QString folder = QStringLiteral(OUTPUT_DIR);
    QDir().mkpath(folder);
    // Saved before the picture is checked, so a failing run leaves it behind to look at.
    ASSERT_TRUE(image.save(folder + QStringLiteral("/location-popup.png")));
    EXPECT_FALSE(cofferixtest::isOneColour(image)) << "the picture is one colour";

    // Widgets are measured in logical units and the picture in its own pixels, which differ when
    // the screen's ratio is not 1.
    const QRect buttonArea =
        cofferixtest::scaledToPicture(frameIn(*button, shown), image, shown.width());
    int purple = 0;
    // QRect's bottom and right are the last row and column inside it, hence the <= in both loops.
    for (int y = buttonArea.top(); y <= buttonArea.bottom(); ++y) {
        for (int x = buttonArea.left(); x <= buttonArea.right(); ++x) {
            // Skips points beyond the picture, for which pixel() has no valid result.
            if (image.rect().contains(x, y)) {
                const QRgb pixel = image.pixel(x, y);
                // Adds 1 when the pixel is near either end of the gradient; shades from its middle
                // may match neither and are not needed.
                purple += nearColour(pixel, uikit::LocationPopUpButtonCell::gradientTop()) ||
                          nearColour(pixel, uikit::LocationPopUpButtonCell::gradientBottom());
            }
        }
    }
    EXPECT_GT(purple, 0) << "the button's area holds no gradient colour";

    auto* row = panel->findChild<QWidget*>(QStringLiteral("locationContainerView"));
    ASSERT_NE(row, nullptr);
    const QRect rowArea = cofferixtest::scaledToPicture(frameIn(*row, shown), image, shown.width());
    // Asks for more than 20 bright pixels, so a few stray ones do not pass for text.
    EXPECT_GT(cofferixtest::brightPixels(image, rowArea, 180), 20)
        << "the location row holds no bright text";
    panel->close();
}

}  // namespace

// Google Test goes first, so its own flags are taken out of argv before the rest is passed on. The
// tests run inside the callback, when the private display is there for them.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return cofferix::testing::runOnAPrivateDisplay(argc, argv, [] { return RUN_ALL_TESTS(); });
}
