// The create-locker panel with a local locker chosen, on a private Xvfb: the location pop-up's
// arrow button is drawn at the row's trailing edge. The picture is saved as location-popup.png
// in this test's output folder and checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

#include "ShellFakes.h"
#include "api/testing/RecordingDoubles.h"
#include "lockers/ports/CloudDirectoryProvider.h"
#include "lockers/screens/CreateLockerPanelViewController.h"
#include "shell/KitBridges.h"
#include "shell/ShellServices.h"
#include "tools/testing/PictureChecks.h"
#include "uikit/controls/LocationPopUpButtonCell.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/text/ItemNames.h"
#include "uikit/windows/WindowWithoutToolbar.h"

namespace {

using namespace cofferix;

bool nearColour(QRgb pixel, const QColor& colour) {
    return std::abs(qRed(pixel) - colour.red()) <= 12 &&
           std::abs(qGreen(pixel) - colour.green()) <= 12 &&
           std::abs(qBlue(pixel) - colour.blue()) <= 12;
}

QRect frameIn(const QWidget& widget, const QWidget& window) {
    return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

TEST(LocationPopUpScreenshot, TheLocationRowShowsThePurpleArrowButton) {
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Cofferix")));
    apitest::LogCapture log;
    CreateLockerViewModel::Collaborators c;
    c.home = home.path();
    c.currentUserId = [] { return std::optional<std::int64_t>(42); };
    c.cloudDirectory = std::make_shared<HomeCloudDirectoryProvider>(home.path());
    c.mountLockerAndMarkItAsPresented = [](const QUrl&, const std::optional<QString>&, LockerType,
                                           int, CreateLockerViewModel::OnSuccess) {};
    c.hasForbiddenFileNameCharacters = &cofferix::hasForbiddenFileNameCharacters;
    c.startsOrEndsWithSpaceOrDot = &uikit::startsOrEndsWithSpaceOrDot;
    c.standardFolder = [](QStandardPaths::StandardLocation) { return QString(); };
    c.logger = &log.logger();
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPointer<CreateLockerPanelViewController> panel =
        presentCreateLockerPanel(&window, LockerCreationSource::createFromLeftSidebar, std::move(c),
                                 std::make_shared<cofferix::testing::RecordingDialogPresenter>());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    auto* local = panel->findChild<uikit::LockerButton*>(QStringLiteral("localButton"));
    ASSERT_NE(local, nullptr);
    QTest::mouseClick(local, Qt::LeftButton);
    auto* picker = panel->findChild<QComboBox*>(QStringLiteral("locationPicker"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker->window()));
    auto* button = picker->findChild<uikit::LocationPopUpButtonCell*>();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }));
    QApplication::processEvents();

    QWidget& shown = *picker->window();
    const QImage image =
        shown.screen()->grabWindow(shown.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    const QString folder = QStringLiteral(OUTPUT_DIR);
    QDir().mkpath(folder);
    ASSERT_TRUE(image.save(folder + QStringLiteral("/location-popup.png")));
    EXPECT_FALSE(cofferixtest::isOneColour(image)) << "the picture is one colour";

    const QRect buttonArea =
        cofferixtest::scaledToPicture(frameIn(*button, shown), image, shown.width());
    int purple = 0;
    for (int y = buttonArea.top(); y <= buttonArea.bottom(); ++y) {
        for (int x = buttonArea.left(); x <= buttonArea.right(); ++x) {
            if (image.rect().contains(x, y)) {
                const QRgb pixel = image.pixel(x, y);
                purple += nearColour(pixel, uikit::LocationPopUpButtonCell::gradientTop()) ||
                          nearColour(pixel, uikit::LocationPopUpButtonCell::gradientBottom());
            }
        }
    }
    EXPECT_GT(purple, 0) << "the button's area holds no gradient colour";

    auto* row = panel->findChild<QWidget*>(QStringLiteral("locationContainerView"));
    ASSERT_NE(row, nullptr);
    const QRect rowArea = cofferixtest::scaledToPicture(frameIn(*row, shown), image, shown.width());
    EXPECT_GT(cofferixtest::brightPixels(image, rowArea, 180), 20)
        << "the location row holds no bright text";
    panel->close();
}

}  // namespace

// A private Xvfb for the run (its display number from -displayfd), then the application on it.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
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
