/*
 * Checks the values the label and button style records hand out: how missing text attributes are
 * filled in, what the presets contain, and how button records default their gradients and compare.
 * The tests call static factories and read public fields, so no widget is shown. A test that
 * changes a record works on its own copy, which leaves the shared presets as they were for the
 * next test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "uikit/style/Gradients.h"
#include "uikit/style/LockerButtonDTO.h"
#include "uikit/style/LockerLabelDTO.h"

using namespace uikit;

TEST(MakeAttributes, LeavesEmptyAttributesEmpty) {
    EXPECT_TRUE(LockerLabelDTO::makeAttributes({}, Qt::red, 30, FontWeight::Bold).isEmpty());
}

// Only the underline is given, so the count goes from 1 to 3: the font comes from size 12 and the
// Regular weight, the colour from the argument.
TEST(MakeAttributes, CompletesAnUnderlineWithFontAndColour) {
    const TextAttributes made =
        LockerLabelDTO::makeAttributes({{}, {}, 1}, Palette::lightRed(), 12, FontWeight::Regular);
    EXPECT_EQ(made.count(), 3);
    EXPECT_EQ(made.underlineStyle, 1);
    EXPECT_EQ(made.font->pixelSize(), 12);
    EXPECT_EQ(made.font->weight(), QFont::Normal);
    EXPECT_EQ(made.foregroundColor, Palette::lightRed());
}

TEST(MakeAttributes, NeverReplacesAnEntryPresent) {
    // The given font differs from the arguments in size and weight, 30 Bold against 12 Regular, so
    // a replaced font would show. The count stops at 2 because no underline is made up.
    const QFont own = systemFont(30, FontWeight::Bold);
    const TextAttributes made =
        LockerLabelDTO::makeAttributes({own, {}, {}}, Palette::white(), 12, FontWeight::Regular);
    EXPECT_EQ(made.count(), 2);
    EXPECT_EQ(made.font, own);
    EXPECT_EQ(made.foregroundColor, Palette::white());
}

TEST(LabelPresets, PlainPresetsCarryNoAttributesAndUnderlinedOnesThree) {
    const LockerLabelDTO plain = LockerLabelDTO::bold24White();
    EXPECT_EQ(plain.fontSize, 24);
    EXPECT_EQ(plain.weight, FontWeight::Bold);
    EXPECT_FALSE(plain.editable);
    EXPECT_FALSE(plain.selectable);
    EXPECT_TRUE(plain.enabled);
    EXPECT_TRUE(plain.attributes.isEmpty());
    const LockerLabelDTO underlined = LockerLabelDTO::regular12LightAmberUnderlined();
    EXPECT_EQ(underlined.attributes.count(), 3);
    EXPECT_EQ(underlined.attributes.foregroundColor, Palette::lightAmber());
    // Two factory names, one look: the records must stay equal field by field.
    EXPECT_EQ(LockerLabelDTO::medium13White85Alt(), LockerLabelDTO::medium13White85());
}

TEST(ButtonStyle, DefaultsTheHighlightedGradientToTheGradientAtAlpha08) {
    const LockerButtonDTO primary = LockerButtonDTO::primary();
    ASSERT_EQ(primary.highLightedGradientColors.size(), 2);
    // rgb() leaves the alpha out, so the base colours can be compared although the highlighted
    // ones are translucent.
    EXPECT_EQ(primary.highLightedGradientColors[0].rgb(), Palette::primaryGradientStart().rgb());
    EXPECT_EQ(primary.highLightedGradientColors[1].rgb(), Palette::primaryGradientEnd().rgb());
    EXPECT_NEAR(primary.highLightedGradientColors[1].alphaF(), 0.8, 0.001);
    // Without a gradient there is nothing to derive a highlighted one from, so the list stays
    // empty.
    EXPECT_TRUE(LockerButtonDTO::secondary().highLightedGradientColors.isEmpty());
}

TEST(ButtonStyle, EqualityComparesEveryField) {
    EXPECT_EQ(LockerButtonDTO::primary(), LockerButtonDTO::primary());
    // Comparing addresses shows that the factory returns one shared record and not a new one per
    // call.
    EXPECT_EQ(&LockerButtonDTO::textBold(), &LockerButtonDTO::textBold());
    LockerButtonDTO kerned = LockerButtonDTO::primary();
    kerned.kernValue = -0.09;
    EXPECT_NE(kerned, LockerButtonDTO::primary());
    LockerButtonDTO notANumber = LockerButtonDTO::primary();
    // NaN differs from itself, so a record holding one is unequal even to itself. A shortcut in
    // the comparison for the same address would break this.
    notANumber.cornerRadius = std::nan("");
    EXPECT_NE(notANumber, notANumber);
    EXPECT_NE(LockerButtonDTO::primaryLarge(), LockerButtonDTO::primaryLargeNoReturn());
}

TEST(ButtonStyle, StandardStylesCarryTheirFills) {
    EXPECT_EQ(LockerButtonDTO::secondary().backgroundColor, Palette::graphite());
    EXPECT_EQ(LockerButtonDTO::dark().gradientColors, Gradients::dark());
    EXPECT_EQ(LockerButtonDTO::segmentSelected().maskedCorners, NoCorners);
    EXPECT_EQ(LockerButtonDTO::location().lineBreakMode,
              LockerButtonDTO::LineBreakMode::TruncatingTail);
    EXPECT_EQ(LockerButtonDTO::radio().buttonType, LockerButtonDTO::ButtonType::Radio);
    EXPECT_EQ(LockerButtonDTO::upgradeLink(true).fontColor, Palette::errorRed());
    EXPECT_EQ(LockerButtonDTO::upgradeLink(false).fontColor, Palette::warningAmber());
}
