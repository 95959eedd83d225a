// The purchase window on a real X server: the picture is saved in the build tree and checked for
// more than one colour and for bright text in each of the three benefit rows.
#include <gtest/gtest.h>

#include <QDir>
#include <QScreen>
#include <QTest>

#include "PlansTestSupport.h"
#include "dispatch/testing/MainLoop.h"
#include "plans/PurchaseScreenCell.h"
#include "plans/PurchaseScreenDataSource.h"
#include "plans/PurchaseScreenViewController.h"
#include "plans/PurchaseWindowController.h"
#include "tools/testing/PictureChecks.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/lists/TableView.h"

using namespace cofferix;

namespace {

TEST(PurchaseScreenshot, EveryBenefitRowHoldsBrightTextOnTheGradient) {
    planstest::RecordingCollaborators recording;
    PurchaseWindowController controller(recording.collaborators);
    controller.presentPurchaseWindow();
    QWidget* window = controller.purchaseWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    PurchaseScreenViewController* screen = controller.purchaseScreenViewController();
    std::vector<QRect> rows;
    for (int row = 0; row < screen->dataSource()->rowCount(); ++row) {
        auto* cell = qobject_cast<PurchaseScreenCell*>(
            screen->tableView()->indexWidget(screen->dataSource()->index(row, 0)));
        ASSERT_NE(cell, nullptr);
        // The texts only: the icon is bright too.
        const QWidget* title = cell->titleLabel();
        rows.emplace_back(title->mapTo(window, QPoint(0, 0)), title->size());
    }
    ASSERT_EQ(rows.size(), 3u);
    const auto brightIn = [&](const QImage& image, const QRect& area) {
        return cofferixtest::brightPixels(
            image, cofferixtest::scaledToPicture(area, image, window->width()), 120);
    };
    const auto everyRowBright = [&](const QImage& image) {
        return std::all_of(rows.begin(), rows.end(),
                           [&](const QRect& row) { return brightIn(image, row) > 40; });
    };
    // The server has the last paints once every row shows; the bound fails the test.
    QImage image;
    const bool drawn = dispatch::testing::runMainUntil(
        [&] {
            image = window->screen()->grabWindow(window->winId()).toImage();
            return !image.isNull() && everyRowBright(image);
        },
        std::chrono::seconds(10));
    ASSERT_FALSE(image.isNull());
    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(image.save(folder + QStringLiteral("/purchase-window.png")));

    EXPECT_FALSE(cofferixtest::isOneColour(image)) << "the picture is one colour";
    EXPECT_TRUE(drawn) << "a benefit row holds no bright text";
}

}  // namespace
