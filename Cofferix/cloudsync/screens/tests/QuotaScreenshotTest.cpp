// Three quota bars and two low-storage notices in a window on a private Xvfb: the picture is
// saved as quota-views.png in this test's output folder and checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "PrivateDisplay.h"
#include "cloudsync/screens/LowStorageAdditionalInfoView.h"
#include "cloudsync/screens/QuotaProgressView.h"
#include "tools/testing/PictureChecks.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/style/LockerLabelDTO.h"

namespace {

using namespace cofferix;

// Whether two colours differ by at most `tolerance` in each channel. (The kit's rendering
// helpers come with the kit tests' main, which this program has its own of.)
bool near(const QColor& a, const QColor& b, int tolerance) {
    // The limit is inclusive: at a tolerance of 16, channel values 100 and 116 match, 100 and 117
    // do not.
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The colour a two-stop linear gradient has halfway, by channel. Integer division drops a half,
// 255 and 10 giving 132, which the caller's tolerance absorbs.
QColor midway(const QuotaGradientColor& colors) {
    return QColor((colors.startColor.red() + colors.endColor.red()) / 2,
                  (colors.startColor.green() + colors.endColor.green()) / 2,
                  (colors.startColor.blue() + colors.endColor.blue()) / 2);
}

TEST(QuotaScreenshot, ThreeBarsAndTwoNoticesInTheirLevelsColours) {
    QWidget window;
    window.setObjectName(QStringLiteral("quotaViewsWindow"));
    window.setAutoFillBackground(true);
    QPalette background = window.palette();
    background.setColor(QPalette::Window, QColor(30, 29, 43));
    window.setPalette(background);
    window.resize(360, 200);

    std::vector<QuotaProgressView*> bars;
    const std::vector<double> shares = {30, 90, 97};
    for (std::size_t i = 0; i < shares.size(); ++i) {
        auto* bar = new QuotaProgressView(&window);
        // The bars lie at y 20, 44 and 68. The geometry comes before updateBar(), which takes the
        // length from the view's width: 96, 288 and 310 pixels for the three shares.
        bar->setGeometry(20, 20 + static_cast<int>(i) * 24, 320, 8);
        bar->setProgress(shares[i]);
        bar->updateBar();
        bars.push_back(bar);
    }
    std::vector<LowStorageAdditionalInfoView*> notices;
    // One share on each side of 95, where the notice turns from amber to red.
    for (const double share : {85.0, 96.0}) {
        auto* notice = new LowStorageAdditionalInfoView(&window);
        notice->setGeometry(20, 110 + static_cast<int>(notices.size()) * 30, 320, 18);
        notice->setProgress(share);
        // setProgress() only stores the share, so without this call both notices would keep the
        // look of 0 percent.
        notice->updateAppearance();
        notices.push_back(notice);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Handles events still queued after the window is exposed, so that pending paints are done
    // before the grab.
    QApplication::processEvents();

    // Read back from the screen rather than rendered by the widget, so the check covers what the
    // window really shows.
    const QImage image =
        window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    // QImage::save() does not create folders. The picture is saved ahead of the colour checks, so
    // it is there to look at when one of them fails.
    QDir().mkpath(QStringLiteral(OUTPUT_DIR));
    ASSERT_TRUE(image.save(QStringLiteral(OUTPUT_DIR "/quota-views.png")));
    EXPECT_FALSE(cofferixtest::isOneColour(image));

    for (std::size_t i = 0; i < bars.size(); ++i) {
        // The fill's geometry is relative to its own bar, so the bar's position is added to get
        // window coordinates: the first becomes x 20, y 20, 96 by 8.
        const QRect bar = bars[i]->progressView()->geometry().translated(bars[i]->pos());
        const QRect inPicture = cofferixtest::scaledToPicture(bar, image, window.width());
        // The centre of the filled part, not of the track, is where the gradient is halfway.
        const QColor middle = image.pixelColor(inPicture.center());
        const QColor expected =
            midway(QuotaGradientColor::forLevel(QuotaUsageViewModel(shares[i]).level));
        EXPECT_TRUE(near(middle, expected, 16))
            << "bar " << i << ": " << middle.name().toStdString() << " for "
            << expected.name().toStdString();
    }
    // In the order of the notices: amber for 85, red for 96.
    const std::vector<QColor> textColours = {uikit::LockerLabelDTO::regular12Amber().fontColor,
                                             uikit::LockerLabelDTO::regular12Red().fontColor};
    for (std::size_t i = 0; i < notices.size(); ++i) {
        const QRect label = notices[i]->storageLabel()->geometry().translated(notices[i]->pos());
        const QRect inPicture = cofferixtest::scaledToPicture(label, image, window.width());
        int coloured = 0;
        // QRect's bottom() and right() are the last row and column inside it, hence the inclusive
        // loops.
        for (int y = inPicture.top(); y <= inPicture.bottom(); ++y) {
            for (int x = inPicture.left(); x <= inPicture.right(); ++x) {
                // The bounds test must come first, as pixelColor() is not valid outside the image.
                coloured +=
                    image.rect().contains(x, y) && near(image.pixelColor(x, y), textColours[i], 40);
            }
        }
        // A count rather than one probe, because glyphs cover little of the label and their
        // smoothed edges blend into the background.
        EXPECT_GE(coloured, 20) << "notice " << i << " shows too little of its text colour";
    }
}

}  // namespace

// GoogleTest takes its own flags out of the arguments first; the tests then run inside the
// callback handed to runOnAPrivateDisplay().
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return cofferix::testing::runOnAPrivateDisplay(argc, argv, [] { return RUN_ALL_TESTS(); });
}
