/*
 * Checks the layout of a call-to-action screen with two stacks, the item factories that feed it,
 * and a separate spinner screen. The layout tests fill a fixed model with boxes of known size,
 * build the controller from it, then resize and show it, because the stack geometry is read only
 * after that. Expected positions are worked out by hand from the box sizes. The factory tests
 * build an item without a screen and look at its views directly.
 */
#include <gtest/gtest.h>

#include "support/Rendering.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/progress/SpinnerIndicator.h"
#include "uikit/screens/CallToActionViewController.h"
#include "uikit/screens/SpinnerViewController.h"
#include "uikit/style/Palette.h"

using namespace uikit;

namespace {

class FixedModel : public CallToActionViewModel {
public:
    Items items() const override { return m_items; }
    Items m_items;
};

// A fixed size keeps a layout from stretching the view, so stack heights can be summed from the
// box heights.
QWidget* box(int w, int h) {
    auto* view = new QWidget;
    view->setFixedSize(w, h);
    return view;
}

}  // namespace

TEST(CallToAction, CentralItemsAloneAreCentredExactly) {
    auto model = std::make_shared<FixedModel>();
    model->m_items.first = {{{box(200, 40)}, {}}, {{box(200, 60)}, {}}};
    CallToActionViewController screen(model);
    screen.resize(800, 600);
    screen.show();
    EXPECT_EQ(screen.bottomStack(), nullptr);
    const QRect central = screen.centralStack()->geometry();
    // 24 is the spacing used between views when an item names none.
    EXPECT_EQ(central.height(), 40 + 24 + 60);
    // QRect::center() rounds down for even widths: a 200 wide stack at x 300 ends at pixel 499 and
    // reports 399, hence the added 1.
    EXPECT_EQ(central.center().x() + 1, 400);
    EXPECT_EQ(central.top(), (600 - central.height()) / 2);
}

TEST(CallToAction, BottomItemsRaiseTheCentreAndSitInTheGap) {
    auto model = std::make_shared<FixedModel>();
    model->m_items.first = {{{box(200, 100)}, {}}};
    model->m_items.second = QList<CallToActionViewItem>{{{box(100, 20)}, {}}};
    CallToActionViewController screen(model);
    screen.resize(800, 600);
    screen.show();
    ASSERT_NE(screen.bottomStack(), nullptr);
    const QRect central = screen.centralStack()->geometry();
    // The centre moves up by 15 once bottom items exist: 300 - 15, less half of the 100 high box,
    // gives a top of 235.
    EXPECT_EQ(central.top(), 300 - 15 - 50);
    const QRect bottom = screen.bottomStack()->geometry();
    // The central stack ends at 335, so the middle of the gap is (335 + 600) / 2 = 467, and the
    // bottom stack is centred 6 above that, at 461.
    const int gapCentre = (central.bottom() + 1 + 600) / 2;
    EXPECT_EQ(bottom.top() + bottom.height() / 2, gapCentre - 6);
}

TEST(CallToAction, CustomSpacingFollowsTheLastViewOfItsItemOnly) {
    auto model = std::make_shared<FixedModel>();
    QWidget* a = box(10, 10);
    QWidget* b = box(10, 10);
    QWidget* c = box(10, 10);
    QWidget* d = box(10, 10);
    // The first item has a spacing but no views, so its 40 must not show up anywhere in the sums
    // below.
    model->m_items.first = {{{}, 40.0}, {{a, b, c}, 12.0}, {{d}, {}}};
    CallToActionViewController screen(model);
    screen.resize(400, 400);
    screen.show();
    EXPECT_EQ(screen.customSpacingAfter(c), std::optional<int>(12));
    EXPECT_EQ(screen.customSpacingAfter(a), std::nullopt);
    EXPECT_EQ(b->y() - a->y(), 10 + 24);
    EXPECT_EQ(d->y() - c->y(), 10 + 12);
    EXPECT_EQ(screen.centralStack()->height(), 4 * 10 + 24 + 24 + 12);
}

TEST(CallToAction, ButtonsRowHasEqualWidthButtonsWithTheirStyles) {
    const auto item = CallToActionViewItem::makeButtonsRow(
        {{QStringLiteral("Upgrade"), LockerButtonDTO::primary(), 32, {}},
         {QStringLiteral("Later"), LockerButtonDTO::secondary(), 32, {}}},
        140);
    ASSERT_EQ(item.views.size(), 1);
    // No screen takes this row, so the test owns and deletes it.
    std::unique_ptr<QWidget> row(item.views[0]);
    row->adjustSize();
    const auto buttons = row->findChildren<LockerButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->size(), QSize(140, 32));
    EXPECT_EQ(buttons[1]->size(), QSize(140, 32));
    // QRect::right() is the last pixel inside, so one more is subtracted to get the true gap.
    EXPECT_GE(buttons[1]->x() - buttons[0]->geometry().right() - 1, 16);
    EXPECT_EQ(*buttons[0]->dto(), LockerButtonDTO::primary());
    EXPECT_EQ(*buttons[1]->dto(), LockerButtonDTO::secondary());
    EXPECT_FALSE(item.customSpacingAfter.has_value());
}

TEST(CallToAction, TitleWithoutSpacingHasNone) {
    const auto item = CallToActionViewItem::makeCenteredTitleLabel(QStringLiteral("Welcome"));
    std::unique_ptr<QWidget> label(item.views[0]);
    EXPECT_FALSE(item.customSpacingAfter.has_value());
    EXPECT_TRUE(static_cast<LockerLabel*>(label.get())->wordWrap());
}

TEST(SpinnerScreen, SpinsOnTheScreenGradient) {
    SpinnerViewController screen;
    screen.resize(300, 200);
    // Read before the first rendering: the spinner runs without waiting for the screen to be
    // shown.
    EXPECT_TRUE(screen.spinner()->isAnimating());
    const QImage image = uikit::testing::render(screen);
    EXPECT_PIXEL(image, 2, 0, Palette::windowGradientTop());
    EXPECT_PIXEL(image, 2, 199, Palette::windowGradientBottom());
}
