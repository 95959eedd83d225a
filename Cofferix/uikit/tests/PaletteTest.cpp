/*
 * Checks the palette at three levels: single entries by value and by identity, lists of colours
 * given a new alpha, and gradients painted into an image. Identity matters because an alias is
 * meant to be the same object as its target, not an equal copy. The gradient tests take their
 * expected pixels from the colour lists themselves, so they check direction and not the colours'
 * values.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "support/Rendering.h"
#include "uikit/style/Gradients.h"
#include "uikit/style/Palette.h"

using namespace uikit;

TEST(Palette, AliasesAreTheVeryObjectsTheyName) {
    // Reading the alias first still makes the target once.
    const QColor* alias = &Palette::primaryGradientStart();
    // Addresses are compared here, since equal values would not tell an alias from a copy.
    EXPECT_EQ(alias, &Palette::accentPurple());
    EXPECT_EQ(&Palette::quotaWarningGradientStart(), &Palette::warningAmber());
    EXPECT_EQ(&Palette::hoverIdleBackground(), &Palette::panelBackground());
    // Same value, distinct entries.
    EXPECT_EQ(Palette::graphite(), Palette::darkGradientStart());
    EXPECT_NE(&Palette::graphite(), &Palette::darkGradientStart());
}

// The entry is an accessor returning a reference; it is called in the test body, not while the
// list of cases is built.
struct EntryCase {
    const char* name;
    const QColor& (*entry)();
    QColor expected;
};

class PaletteEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(PaletteEntryTest, HoldsItsValue) {
    const EntryCase& c = GetParam();
    // On failure the message carries the entry's name and the colour found, as the values alone
    // would not say which entry is wrong.
    EXPECT_TRUE(uikit::testing::near(c.entry(), c.expected, 0))
        << c.name << " is " << uikit::testing::describe(c.entry()).toStdString();
}

// Alphas are in 8-bit steps: 0.85 * 255 = 216.75 gives 217, and 0.35 * 255 = 89.25 gives 89.
INSTANTIATE_TEST_SUITE_P(
    Entries, PaletteEntryTest,
    ::testing::Values(
        EntryCase{"inactiveFieldBackground", &Palette::inactiveFieldBackground, QColor(68, 81, 97)},
        EntryCase{"accentPurple", &Palette::accentPurple, QColor(127, 122, 238)},
        EntryCase{"toastBackground", &Palette::toastBackground, QColor(28, 30, 33)},
        // Given as decimals rather than 8-bit values.
        EntryCase{"preferencesBackground", &Palette::preferencesBackground, QColor(49, 48, 49)},
        EntryCase{"greyButtonBackground", &Palette::greyButtonBackground, QColor(99, 99, 100)},
        EntryCase{"white85", &Palette::white85, QColor(255, 255, 255, 217)},
        EntryCase{"black35", &Palette::black35, QColor(0, 0, 0, 89)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteWithAlpha, ReplacesTheAlphaInOrder) {
    // An empty list is accepted and stays empty.
    EXPECT_TRUE(Palette::withAlpha({}, 0.8).isEmpty());
    const ColorList highlighted = Palette::withAlpha(Gradients::primary(), 0.8);
    ASSERT_EQ(highlighted.size(), 2);
    // QColor::rgb() leaves the alpha out, so these two lines check the colour channels and the
    // order only.
    EXPECT_EQ(highlighted[0].rgb(), Palette::primaryGradientStart().rgb());
    EXPECT_EQ(highlighted[1].rgb(), Palette::primaryGradientEnd().rgb());
    // The expected alpha passes through QColor's own storage too, so both sides are rounded alike
    // and need no tolerance.
    EXPECT_DOUBLE_EQ(highlighted[0].alphaF(), QColor::fromRgbF(0, 0, 0, 0.8).alphaF());
    // Replaced, not multiplied: white60 becomes white at 0.8, not 0.48.
    const ColorList white = Palette::withAlpha({Palette::white60()}, 0.8);
    EXPECT_NEAR(white.front().alphaF(), 0.8, 0.001);
    EXPECT_EQ(white.front().rgb(), QColor(Qt::white).rgb());
    // Invalid colours are skipped.
    EXPECT_EQ(Palette::withAlpha({QColor(), Palette::black()}, 0.5).size(), 1);
}

struct GradientCase {
    const char* name;
    ColorList (*colors)();
};

// Each case names a function that returns a colour list, so a new gradient of the palette needs
// just one more line in the list of cases.
class GradientPixels : public ::testing::TestWithParam<GradientCase> {};

// Every gradient of the palette paints its first colour along the top and its last along the
// bottom, as the screen background's names say.
TEST_P(GradientPixels, FirstColourOnTopLastAtTheBottom) {
    const ColorList colors = GetParam().colors();
    QImage image(10, 100, QImage::Format_ARGB32);
    // A new QImage starts with undefined memory, so it is cleared before anything is painted on
    // it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(image.rect(), Gradients::layerGradient(QRectF(image.rect()), colors));
    // The painter has to let go of the image before its pixels are read.
    painter.end();
    // With the gradient running over all 100 rows, the centres of rows 0 and 99 lie half a row, or
    // 0.5 %, from its ends. Only the first and last colours are compared; a list may have others
    // between them.
    EXPECT_PIXEL(image, 5, 0, colors.front()) << "top";
    EXPECT_PIXEL(image, 5, 99, colors.back()) << "bottom";
}

INSTANTIATE_TEST_SUITE_P(Palette, GradientPixels,
                         ::testing::Values(GradientCase{"primary", &Gradients::primary},
                                           GradientCase{"dark", &Gradients::dark},
                                           GradientCase{"segment", &Gradients::segment},
                                           GradientCase{"screenBackground",
                                                        &Gradients::screenBackground},
                                           GradientCase{"quotaLow", &Gradients::quotaLow},
                                           GradientCase{"quotaMedium", &Gradients::quotaMedium},
                                           GradientCase{"quotaHigh", &Gradients::quotaHigh}),
                         [](const auto& info) { return std::string(info.param.name); });
