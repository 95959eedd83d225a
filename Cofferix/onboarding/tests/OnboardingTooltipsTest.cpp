#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

#include "OnboardingHarness.h"
#include "onboarding/OnboardingPopoverPlacement.h"
#include "onboarding/OnboardingTooltipDismisser.h"
#include "onboarding/OnboardingTooltipPopover.h"
#include "tools/testing/PictureChecks.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"
#include "uikit/tooltips/ToolTipViewController.h"

namespace {

using namespace cofferix;
using namespace onboardingtest;

QRect globalFrame(const QWidget* view) {
    return QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
}

TEST(OnboardingTooltips, TheDismisserClosesAShownTooltipAndOtherwiseDoesNothing) {
    TourHarness h;
    h.makeFlow().start(false);
    ASSERT_TRUE(h.shownTooltip());
    OnboardingTooltipDismisser::dismiss();
    EXPECT_FALSE(h.shownTooltip());
    EXPECT_FALSE(h.flow->isPopoverShown());
    OnboardingTooltipDismisser::dismiss();
    EXPECT_FALSE(h.shownTooltip());
    // Once the tour is gone its dismisser has nothing left to close.
    h.flow.reset();
    OnboardingTooltipDismisser::dismiss();
    EXPECT_TRUE(h.events.empty());
}

TEST(OnboardingTooltips, AClickOutsideLeavesTheTooltipOpen) {
    TourHarness h;
    h.makeFlow().start(false);
    OnboardingTooltipPopover* tooltip = h.shownTooltip();
    ASSERT_TRUE(tooltip);
    EXPECT_TRUE(tooltip->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(tooltip->windowType(), Qt::Tool);
    QTest::mouseClick(h.pane.get(), Qt::LeftButton, {}, QPoint(700, 500));
    QTest::mouseClick(h.pane->firstItem, Qt::LeftButton);
    EXPECT_EQ(h.shownTooltip(), tooltip);
}

TEST(OnboardingTooltips, TheFourthTooltipHasOneButtonAndRecordsDone) {
    TourHarness h;
    h.makeFlow().start(false);
    h.clickPrimary();
    h.clickPrimary();
    h.clickPrimary();
    OnboardingTooltipPopover* tooltip = h.shownTooltip();
    ASSERT_TRUE(tooltip);
    EXPECT_EQ(tooltip->anchor(), h.pane->lockItem);
    EXPECT_EQ(tooltip->content()->titleLabel()->text(),
              uikit::localizedString(QStringLiteral("onboarding_tooltips_fourth_title")));
    EXPECT_FALSE(tooltip->content()->primaryButton()->isHidden());
    EXPECT_TRUE(tooltip->content()->secondaryButton()->isHidden());
    EXPECT_TRUE(h.events.empty());
    h.clickPrimary();
    ASSERT_EQ(h.events.size(), 1u);
    EXPECT_EQ(h.trackedActions(),
              QStringList{QStringLiteral("userOnboarding/doneOnboardingFlowClickAction/")});
    EXPECT_EQ(h.events.front().value, 0);
    EXPECT_FALSE(h.shownTooltip());
}

struct SkipCase {
    int primaryClicks;  // steps passed before skipping
    const char* label;
};

class SkippingATooltip : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkippingATooltip, TracksItsStepAndEndsTheTour) {
    TourHarness h;
    h.makeFlow().start(false);
    for (int click = 0; click < GetParam().primaryClicks; ++click) {
        h.clickPrimary();
    }
    h.clickSecondary();
    EXPECT_EQ(h.trackedActions(),
              QStringList{QStringLiteral("userOnboarding/skipOnboardingScreenAction/") +
                          QLatin1String(GetParam().label)});
    EXPECT_FALSE(h.shownTooltip());
}

INSTANTIATE_TEST_SUITE_P(OnboardingTooltips, SkippingATooltip,
                         ::testing::Values(SkipCase{0, "yourLockers"}, SkipCase{1, "cofferixCloud"},
                                           SkipCase{2, "openEditSave"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(OnboardingTooltips, AnAnchorThatDisappearsClosesItsTooltip) {
    TourHarness h;
    h.makeFlow().start(false);
    ASSERT_TRUE(h.shownTooltip());
    delete h.pane->localCell;
    EXPECT_FALSE(h.shownTooltip());
    EXPECT_FALSE(h.flow->isPopoverShown());

    h.flow->start(false);
    ASSERT_TRUE(h.shownTooltip());
    EXPECT_EQ(h.shownTooltip()->anchor(), h.pane->cloudCell);
    h.pane->cloudCell->hide();
    EXPECT_FALSE(h.shownTooltip());
}

TEST(OnboardingTooltips, ItPointsUpAtItsAnchorsLowerEdgeAndFollowsTheWindow) {
    TourHarness h;
    h.makeFlow().start(false);
    OnboardingTooltipPopover* tooltip = h.shownTooltip();
    ASSERT_TRUE(tooltip);
    const QRect anchor = globalFrame(h.pane->localCell);
    EXPECT_TRUE(tooltip->placement().arrowPointsUp);
    EXPECT_EQ(tooltip->geometry().top(), anchor.bottom() + 1);
    EXPECT_EQ(tooltip->geometry().left() + tooltip->placement().arrowTipX,
              anchor.left() + anchor.width() / 2);

    const QPoint offset(40, 25);
    const QPoint before = tooltip->pos();
    h.pane->move(h.pane->pos() + offset);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tooltip->pos() == before + offset; }));
    EXPECT_EQ(tooltip->geometry().top(), globalFrame(h.pane->localCell).bottom() + 1);
}

TEST(OnboardingTooltips, ItClosesWithItsWindow) {
    TourHarness h;
    h.makeFlow().start(false);
    QPointer<OnboardingTooltipPopover> tooltip = h.shownTooltip();
    ASSERT_TRUE(tooltip);
    h.pane->close();
    EXPECT_TRUE(tooltip.isNull() || !tooltip->isVisible());
    EXPECT_FALSE(h.flow->isPopoverShown());
}

TEST(OnboardingTooltips, TheTooltipIsDrawnWithItsArrowAndBrightTitle) {
    TourHarness h;
    h.makeFlow().start(false);
    OnboardingTooltipPopover* tooltip = h.shownTooltip();
    ASSERT_TRUE(tooltip);
    const QImage shot = tooltip->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const int tip = tooltip->placement().arrowTipX;
    const int arrow = OnboardingPopoverPlacement::kArrowHeight;
    // The arrow is filled below its tip; beside it, above the body, nothing is drawn.
    EXPECT_EQ(qAlpha(shot.pixel(tip, arrow - 2)), 255);
    EXPECT_EQ(qAlpha(shot.pixel(tip - OnboardingPopoverPlacement::kArrowHalfWidth - 4, arrow - 2)),
              0);
    EXPECT_EQ(qAlpha(shot.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(shot.width() - 3, 2)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(shot.width() / 4, shot.height() - 6)), 255);
    const QWidget* title = tooltip->content()->titleLabel();
    const QRect titleBox(title->mapTo(tooltip, QPoint(0, 0)), title->size());
    EXPECT_GT(cofferixtest::brightestGrey(shot, titleBox), 180);
}

// Placement on a 1000 x 800 screen of a 300 x 120 popover.
struct PlacementCase {
    const char* name;
    QRect anchor;
    QRect frame;
    bool arrowPointsUp;
    int arrowTipX;
};

class TooltipPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(TooltipPlacement, StaysOnTheScreenPointingAtTheAnchor) {
    const PlacementCase& c = GetParam();
    const auto placement =
        OnboardingPopoverPlacement::place(c.anchor, QSize(300, 120), QRect(0, 0, 1000, 800));
    EXPECT_EQ(placement.frame, c.frame);
    EXPECT_EQ(placement.arrowPointsUp, c.arrowPointsUp);
    EXPECT_EQ(placement.arrowTipX, c.arrowTipX);
}

INSTANTIATE_TEST_SUITE_P(
    OnboardingTooltips, TooltipPlacement,
    ::testing::Values(
        PlacementCase{"Below", QRect(400, 100, 200, 40), QRect(350, 140, 300, 120), true, 150},
        PlacementCase{"JustFitsBelow", QRect(400, 640, 200, 40), QRect(350, 680, 300, 120), true,
                      150},
        PlacementCase{"AboveWithoutRoomBelow", QRect(400, 700, 200, 40), QRect(350, 580, 300, 120),
                      false, 150},
        PlacementCase{"BelowWithRoomOnNeitherSide", QRect(400, 60, 200, 700),
                      QRect(350, 760, 300, 120), true, 150},
        PlacementCase{"PushedRightArrowNearTheCorner", QRect(0, 100, 20, 20),
                      QRect(0, 120, 300, 120), true, 18},
        PlacementCase{"PushedLeft", QRect(950, 100, 40, 20), QRect(700, 120, 300, 120), true, 270}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
