/*
 * Checks LockerCheckbox in three respects: how its measures scale with its side, how clicks,
 * toggles and disabling change its state and mode, and which colours it paints. The drawing tests
 * use a 28-pixel box, twice the default, and compare chosen pixels with the colours below. A short
 * last test covers the row description for radio buttons.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include "support/Rendering.h"
#include "uikit/controls/LockerCheckbox.h"
#include "uikit/controls/RadioButtonDTO.h"

using namespace uikit;
using uikit::testing::over;

namespace {

// Start and end colours of the two box gradients, written as plain numbers so that the expected
// pixels do not follow a change in the drawing code.
const QColor kCheckedStart(159, 155, 242);
const QColor kCheckedEnd(127, 122, 238);
const QColor kGreyStart(103, 106, 110);
const QColor kGreyEnd(64, 69, 75);

// The default frame is an empty rectangle, for which the box falls back to 14 x 14.
std::unique_ptr<LockerCheckbox> makeCheckbox(const QRect& frame = {}) {
    auto box = std::make_unique<LockerCheckbox>(frame);
    box->setObjectName(QStringLiteral("checkbox"));
    return box;
}

}  // namespace

struct SizeCase {
    int side;
    qreal cornerRadius;
    qreal lineWidth;
};

class LockerCheckboxSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(LockerCheckboxSize, KeepsTheProportionsOfAFourteenPixelBox) {
    const SizeCase c = GetParam();
    auto box = makeCheckbox(QRect(0, 0, c.side, c.side));
    EXPECT_EQ(box->size(), QSize(c.side ? c.side : 14, c.side ? c.side : 14));
    EXPECT_DOUBLE_EQ(box->layerCornerRadius(), c.cornerRadius);
    EXPECT_DOUBLE_EQ(box->checkmarkLineWidth(), c.lineWidth);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LockerCheckboxSize,
                         ::testing::Values(SizeCase{0, 3, 1.5}, SizeCase{14, 3, 1.5},
                                           SizeCase{28, 6, 3}),
                         [](const auto& info) { return "side" + std::to_string(info.param.side); });

TEST(LockerCheckbox, ModesFromRawValues) {
    EXPECT_EQ(LockerCheckbox::modeFromRawValue(2), LockerCheckbox::Mode::Disabled);
    // Values outside the known modes give nullopt; they are not clamped to the nearest mode.
    EXPECT_EQ(LockerCheckbox::modeFromRawValue(3), std::nullopt);
    EXPECT_EQ(LockerCheckbox::modeFromRawValue(-1), std::nullopt);
}

TEST(LockerCheckbox, ClickTurnsItOnAndSendsTheActionOnceAfterTheClick) {
    auto box = makeCheckbox();
    QSignalSpy actions(box.get(), &LockerCheckbox::actionTriggered);
    // The point (7, 7) is the middle of the default 14-pixel box.
    QTest::mouseClick(box.get(), Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_EQ(box->state(), 1);
    EXPECT_EQ(box->mode(), LockerCheckbox::Mode::Checked);
    EXPECT_EQ(actions.count(), 0) << "the action waits for the next pass of the event loop";
    // The state has already changed at this point; only the signal was held back until events are
    // processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(actions.count(), 1);
}

TEST(LockerCheckbox, MixedStateBecomesOffOnTheNextClick) {
    auto box = makeCheckbox();
    box->setState(-1);
    // Mixed (-1) goes to off, not on, so a second toggle would be needed to check the box.
    box->toggle();
    EXPECT_EQ(box->state(), 0);
}

// At 28 pixels the body sits one pixel lower, so its start colour shows along the top edge.
TEST(LockerCheckbox, CheckedDrawsTheAccentBoxWithATopLineAndTheWhiteCheckmark) {
    auto box = makeCheckbox(QRect(0, 0, 28, 28));
    box->setState(1);
    const QImage image = uikit::testing::render(*box);
    EXPECT_PIXEL(image, 14, 0, kCheckedStart);
    EXPECT_PIXEL(image, 20, 26, kCheckedEnd);
    // The checkmark runs (6, 15) -> (12, 21) -> (22, 8) on screen: its middle segment's midpoint
    // is covered by the 3-pixel stroke of white at 0.85.
    EXPECT_PIXEL(image, 17, 14, over(QColor::fromRgbF(1, 1, 1, 0.85), kCheckedEnd));
    // Just above the lowest point of the mark. White at 0.85 over (127, 122, 238) gives about
    // (236, 235, 252).
    EXPECT_PIXEL(image, 12, 20, over(QColor::fromRgbF(1, 1, 1, 0.85), kCheckedEnd));
    // Clipped to radius 6.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST(LockerCheckbox, DisabledDrawsTheGreyBoxAndNoVisibleCheckmark) {
    auto box = makeCheckbox(QRect(0, 0, 28, 28));
    box->setState(1);
    box->setEnabled(false);
    // Disabled takes precedence over the checked state in mode(), although the state was set to 1
    // first.
    EXPECT_EQ(box->mode(), LockerCheckbox::Mode::Disabled);
    const QImage image = uikit::testing::render(*box);
    EXPECT_PIXEL(image, 14, 0, kGreyStart);
    // The checked box has the stroke at this very pixel, so plain grey here means that no mark is
    // seen.
    EXPECT_PIXEL(image, 17, 14, kGreyEnd);
}

TEST(LockerCheckbox, UncheckedDrawsNoCheckmark) {
    auto box = makeCheckbox(QRect(0, 0, 28, 28));
    const QImage image = uikit::testing::render(*box);
    // Enabled but unchecked, the box ends in the same grey as a disabled one.
    EXPECT_PIXEL(image, 17, 14, kGreyEnd);
}

TEST(RadioButtonDTO, ReportsItsHeightAndCell) {
    const RadioButtonDTO row{
        QStringLiteral("Theme"), {QStringLiteral("A"), QStringLiteral("B")}, 1, nullptr, 42};
    // The height is the 42 passed as the last initialiser, while the cell identifier is not among
    // the values given.
    EXPECT_EQ(row.rowHeight(), 42);
    EXPECT_EQ(row.cellIdentifier(), QStringLiteral("RadioCell"));
}
