// The right sidebar beside a selected picture of a mounted locker, on a private Xvfb: its picture
// is saved as right-sidebar.png in this test's output folder and checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include "PrivateDisplay.h"
#include "browser/files/FileUtilities.h"
#include "browser/sidebars/RightSidebarViewController.h"
#include "browser/testing/MountedLockers.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/testing/LockerFolders.h"
#include "tools/testing/PictureChecks.h"
#include "uikit/controls/LockerLabel.h"

namespace cofferix {
namespace {

class RightSidebarScreenshot : public browsertest::MountedLockers {};

// Gives the widget's place in the grabbed picture: mapped to the window first, then scaled by the
// window's width against the image.
QRect areaOf(const QWidget& widget, const QWidget& window, const QImage& image) {
    return cofferixtest::scaledToPicture(QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size()),
                                         image, window.width());
}

TEST_F(RightSidebarScreenshot, TheDetailsOfASelectedPicture) {
    ASSERT_NO_FATAL_FAILURE(mountLockers(1));
    QImage picture(480, 320, QImage::Format_RGB32);
    picture.fill(QColor(236, 180, 60));
    // 2835 dots per metre are 72 dots per inch: 2835 × 0.0254 = 72.009.
    picture.setDotsPerMeterX(2835);
    picture.setDotsPerMeterY(2835);
    // The band covers rows 200 to 319 in a second colour. The temporary painter ends with this
    // statement, so the picture is no longer being painted on when it is saved.
    QPainter(&picture).fillRect(0, 200, 480, 120, QColor(60, 120, 200));
    const auto path = mountPoint(0) / "Harbour.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));

    RightSidebarViewController sidebar({});
    sidebar.resize(286, 700);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    sidebar.reloadUI({FileViewModel::make(fileUrl(path))}, RightSidebarItemType::items, nullptr,
                     std::nullopt);
    auto* size = sidebar.findChild<uikit::LockerLabel*>(QStringLiteral("sizeLabel"));
    ASSERT_NE(size, nullptr);
    // The size comes in later than the call that asks for it. A grab before the text is there
    // would show an empty label.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !size->text().isEmpty(); }));
    QApplication::processEvents();

    const QImage image = sidebar.screen()
                             ->grabWindow(sidebar.winId())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    const QString folder = QStringLiteral(OUTPUT_DIR);
    QDir().mkpath(folder);
    ASSERT_TRUE(image.save(folder + QStringLiteral("/right-sidebar.png")));
    EXPECT_FALSE(cofferixtest::isOneColour(image)) << "the picture is one colour";

    // The labels are white at 60 to 85 per cent over the dark background.
    for (const char* name : {"titleLabel", "sizeLabel", "detailsInfoStackView"}) {
        auto* area = sidebar.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(area, nullptr) << name;
        // White at 60 per cent over a grey of about 30 gives 0.6 × 255 + 0.4 × 30 = 165, well
        // above the level of 130.
        EXPECT_GT(cofferixtest::brightPixels(image, areaOf(*area, sidebar, image), 130), 10)
            << name << " holds no bright text";
    }
    auto* preview = sidebar.findChild<QWidget*>(QStringLiteral("imageView"));
    ASSERT_NE(preview, nullptr);
    const QRect previewArea = areaOf(*preview, sidebar, image);
    // Pixels are compared exactly with this colour, so a change of the sidebar's background has to
    // be repeated here.
    const QRgb background = qRgb(27, 30, 34);
    int drawn = 0;
    for (int y = previewArea.top(); y <= previewArea.bottom(); ++y) {
        for (int x = previewArea.left(); x <= previewArea.right(); ++x) {
            // The bounds are tested first because reading a pixel outside the image gives no valid
            // colour. Each differing pixel adds one.
            drawn += image.rect().contains(x, y) && image.pixel(x, y) != background;
        }
    }
    EXPECT_GT(drawn, 100) << "the image area is the background throughout";
}

}  // namespace
}  // namespace cofferix

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The home is replaced before the display and the cases start, so nothing they do runs with
    // the former one.
    lockerstest::useTemporaryHome();
    // The cases run inside the callback, while the private display is up, and the value returned
    // here becomes the exit code of the program.
    return cofferix::testing::runOnAPrivateDisplay(argc, argv, [] { return RUN_ALL_TESTS(); });
}
