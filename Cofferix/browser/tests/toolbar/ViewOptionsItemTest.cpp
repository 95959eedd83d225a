/*
 * Runs the segmented view type item against a real settings store in a temporary folder and a
 * ViewSwitchHandler that shares this store. Control flows two ways: a switch through the handler
 * moves the selected segment of the items alive at that time, while a click on a segment just
 * reports a result to the callback. The drawing case renders a single segment offscreen over
 * black, so that the strength of an overlay can be read as a colour value.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "api/testing/RecordingDoubles.h"
#include "browser/actions/ViewSwitchHandler.h"
#include "browser/toolbar/ToolbarSegmentButton.h"
#include "browser/toolbar/ViewOptionsToolbarItem.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/settings/SettingsFile.h"
#include "uikit/decor/GradientBackgroundView.h"

namespace cofferix {
namespace {

// The picture is a black 8x8 square in the middle of a transparent 16x16 image. Being black, it
// can only come out white if the button tints it.
QIcon segmentImage() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(4, 4, 8, 8), Qt::black);
    return QIcon(QPixmap::fromImage(image));
}

// Members are destroyed in reverse order, so the handler and the store go before the scratch
// folder and the log they use. Items are locals of the cases and are gone before any of these;
// their callback writes to `results` through `this`.
class ViewOptionsItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the case body from running, so no case meets a null store
        // or handler.
        ASSERT_TRUE(scratch.isValid());
        settings = std::make_shared<PersistentStorage>(
            SettingsFile(scratch.path() + QStringLiteral("/settings"), log.logger()), log.logger());
        handler = std::make_unique<ViewSwitchHandler>(ViewTypeStoreCollaborators{
            .settings = settings,
            .trackCurrentLockerEvent = [](EventAction, const QString&) {},
            .trackViewModeSelection = [](ViewModeLabel, double) {}});
    }
    // The number of images decides the number of segments. The two tool tip texts are passed
    // whatever that number is.
    std::unique_ptr<ViewOptionsToolbarItem> makeItem(int images) {
        QList<QIcon> icons;
        for (int i = 0; i < images; ++i) {
            icons.push_back(segmentImage());
        }
        return std::make_unique<ViewOptionsToolbarItem>(
            LockerToolbarItemType::viewType, icons, QStringLiteral("Icons"), QStringLiteral("List"),
            *handler,
            [this](const ToolbarInteractionHandlerResult& result) { results.push_back(result); },
            settings);
    }

    apitest::LogCapture log;
    QTemporaryDir scratch;
    std::shared_ptr<PersistentStorage> settings;
    std::unique_ptr<ViewSwitchHandler> handler;
    std::vector<ToolbarInteractionHandlerResult> results;
};

TEST_F(ViewOptionsItemTest, TheSelectionFollowsTheStoredChoiceAndEverySwitch) {
    // Stored before the item is built, because the item takes its first selection from the store:
    // true selects segment 1 (list), false segment 0 (icons).
    settings->set(defaultsKeys::showListAsFiles, true);
    auto listed = makeItem(2);
    EXPECT_EQ(listed->selectedSegment(), 1);
    settings->set(defaultsKeys::showListAsFiles, false);
    auto item = makeItem(2);
    EXPECT_EQ(item->selectedSegment(), 0);
    handler->switchTo(ViewType::list);
    EXPECT_EQ(item->selectedSegment(), 1);
    EXPECT_EQ(listed->selectedSegment(), 1);
    // The next switch runs with one of the two items gone. A subscription left behind by it would
    // be called on a destroyed object there.
    listed.reset();
    handler->switchTo(ViewType::icon);
    EXPECT_EQ(item->selectedSegment(), 0);
    // Switches made through the handler are not reported as clicks. Otherwise a callback that
    // itself switches would be triggered again by its own switch.
    EXPECT_TRUE(results.empty());
}

TEST_F(ViewOptionsItemTest, AClickReportsTheSegmentsViewType) {
    auto item = makeItem(3);
    const auto segments = item->segments();
    ASSERT_EQ(segments.size(), 3);
    // Clicked in the order 1, 2, 0, so `results` is ordered by click and not by segment:
    // results[0] belongs to segment 1 and results[2] to segment 0.
    QTest::mouseClick(segments[1], Qt::LeftButton);
    QTest::mouseClick(segments[2], Qt::LeftButton);
    QTest::mouseClick(segments[0], Qt::LeftButton);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].viewType, ViewType::list);
    // The third segment has no view type to stand for, so its click is still reported, but with an
    // empty viewType.
    EXPECT_EQ(results[1].viewType, std::nullopt);
    EXPECT_EQ(results[2].viewType, ViewType::icon);
    for (const auto& result : results) {
        EXPECT_EQ(result.toolbarItemType, LockerToolbarItemType::viewType);
        EXPECT_EQ(result.view, nullptr);
        EXPECT_EQ(result.searchQuery, std::nullopt);
    }
    // The click only reports: the store is the interaction's, through the switch.
    EXPECT_FALSE(settings->get(defaultsKeys::showListAsFiles));
    EXPECT_EQ(item->selectedSegment(), 0);
    EXPECT_EQ(segments[1]->position(), ToolbarSegmentButton::ButtonPosition::center);
    EXPECT_TRUE(segments[1]->toolTip().isEmpty());
}

TEST_F(ViewOptionsItemTest, TheOuterSegmentsCarryTheRoundingAndTheToolTips) {
    auto item = makeItem(2);
    const auto segments = item->segments();
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments[0]->position(), ToolbarSegmentButton::ButtonPosition::left);
    // 5 (binary 0101) and 10 (binary 1010) share no bit and together set all four, so the two
    // segments split the corners between them without overlap.
    EXPECT_EQ(segments[0]->maskedCorners(), 5u);
    EXPECT_EQ(segments[0]->toolTip(), QStringLiteral("Icons"));
    EXPECT_EQ(segments[1]->position(), ToolbarSegmentButton::ButtonPosition::right);
    EXPECT_EQ(segments[1]->maskedCorners(), 10u);
    EXPECT_EQ(segments[1]->toolTip(), QStringLiteral("List"));
    EXPECT_EQ(segments[0]->size(), QSize(36, 22));
    // One pixel taller than the segments, which are 22 high.
    EXPECT_EQ(item->gradientBackground()->height(), 23);
    EXPECT_EQ(item->objectName(), QStringLiteral("viewType"));
}

// The colour of a corner-free point of a segment drawn on black.
QColor drawnBackdrop(ToolbarSegmentButton& button) {
    QImage picture(button.size(), QImage::Format_ARGB32);
    picture.fill(Qt::black);
    // DrawChildren without DrawWindowBackground leaves the black fill visible wherever the button
    // paints nothing itself.
    button.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // Halfway across and one pixel below the top edge, (18, 1) for a 36x22 button: clear of the
    // rounded corners and of the picture in the middle.
    return picture.pixelColor(button.width() / 2, 1);
}

TEST_F(ViewOptionsItemTest, ThePictureShowsTheCheckedAndPressedOverlays) {
    ToolbarSegmentButton button(segmentImage());
    button.resize(36, 22);
    EXPECT_EQ(drawnBackdrop(button), QColor(Qt::black));
    button.setChecked(true);
    const int dim = qRound(ToolbarSegmentButton::kDimAlpha * 255);
    // Over black, an overlay with full red leaves alpha * 255 in the red channel; an alpha of 0.2
    // would read as 51. The tolerance of 2 absorbs rounding in the blending.
    EXPECT_NEAR(drawnBackdrop(button).red(), dim, 2);
    // Unchecked before it is pressed, so that the pressed overlay is measured alone and not on top
    // of the checked one.
    button.setChecked(false);
    button.setDown(true);
    const int pressed = qRound(ToolbarSegmentButton::kClickAlpha * 255);
    EXPECT_NEAR(drawnBackdrop(button).red(), pressed, 2);

    // The image: white while off, the dark tint while on (under the dim overlay).
    button.setDown(false);
    QImage off(button.size(), QImage::Format_ARGB32);
    off.fill(Qt::black);
    button.render(&off, QPoint(), QRegion(), QWidget::DrawChildren);
    // (18, 11) is the centre of the 36x22 button, inside the black square of the picture.
    EXPECT_EQ(off.pixelColor(18, 11), QColor(Qt::white));
}

}  // namespace
}  // namespace cofferix
