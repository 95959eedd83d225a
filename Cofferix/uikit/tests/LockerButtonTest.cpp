/*
 * Checks the locker buttons through what a caller can observe: size hint, rendered pixels and
 * clicked signals. A test builds a button, applies a style with configure(), gives it a size and
 * samples the rendered image, often with an empty title so that no glyph covers the sampled point.
 * The Return tests instead show a real window, wait until it is active and count clicks, because
 * there the result depends on the order in which buttons were configured. Some tests configure the
 * same button twice, since a new style has to replace what the old one left behind.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>
#include <tuple>

#include "support/Rendering.h"
#include "uikit/controls/ButtonPainting.h"
#include "uikit/controls/LocationButton.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/style/Gradients.h"

using namespace uikit;
using uikit::testing::over;

namespace {

const QString kTitle = QStringLiteral("Continue");

// Without a parent the caller owns the button, so those tests wrap it in a unique_ptr. With a
// parent the Qt object tree deletes it, and the raw pointer must not be deleted as well.
LockerButton* makeButton(QWidget* parent = nullptr) {
    auto* button = new LockerButton(parent);
    button->setObjectName(QStringLiteral("button"));
    return button;
}

}  // namespace

// The style is held as a function and called in the test body, so no DTO is built while the
// parameter list is put together.
struct NaturalSizeCase {
    const char* name;
    LockerButtonDTO (*style)();
    int extraWidth;
    int extraHeight;
};

class LockerButtonNaturalSize : public ::testing::TestWithParam<NaturalSizeCase> {};

// The plain title size grows by twice the horizontal inset and twice the vertical inset less one.
TEST_P(LockerButtonNaturalSize, AddsTheInsetsToTheTitleSize) {
    const NaturalSizeCase& c = GetParam();
    const LockerButtonDTO style = c.style();
    std::unique_ptr<LockerButton> plain(makeButton());
    // The unstyled button takes the style's title font before it is measured. Otherwise the
    // difference below would mix a change of font with the insets.
    plain->setFont(buttonpainting::titleFont(style));
    plain->setText(kTitle);
    const QSize natural = plain->sizeHint();

    std::unique_ptr<LockerButton> styled(makeButton());
    styled->configure(kTitle, style);
    // For primary, 36 more across means an inset of 18 on either side, and 3 more down means 2 * 2
    // - 1.
    EXPECT_EQ(styled->sizeHint(), natural + QSize(c.extraWidth, c.extraHeight));
}

// The name doubles as the test's suffix, so it has to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Styles, LockerButtonNaturalSize,
    ::testing::Values(NaturalSizeCase{"primary", &LockerButtonDTO::primary, 36, 3},
                      NaturalSizeCase{"primaryLarge", &LockerButtonDTO::primaryLarge, 36, 9},
                      NaturalSizeCase{"secondary", &LockerButtonDTO::secondary, 36, 3},
                      // 2 * 1.6 - 1 = 2.2, rounded up so the title is never cut.
                      NaturalSizeCase{"compactGreySmall", &LockerButtonDTO::compactGreySmall, 12,
                                      3},
                      NaturalSizeCase{"textLink", &LockerButtonDTO::textLink, 6, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LockerButton, UnconfiguredReportsTheTitleSizeAndHasNoFill) {
    std::unique_ptr<LockerButton> button(makeButton());
    button->setText(kTitle);
    EXPECT_FALSE(button->dto());
    EXPECT_EQ(button->sizeHint(), buttonpainting::titleSize(kTitle, button->font()));
    // With the title gone, the centre pixel of the 40 x 20 button can only show a fill, and there
    // is none before configure().
    button->setText({});
    button->resize(40, 20);
    const QImage image = uikit::testing::render(*button);
    EXPECT_EQ(image.pixelColor(20, 10).alpha(), 0);
}

TEST(LockerButton, PrimaryPaintsItsGradientFirstColourOnTopUnderTheEdgeLine) {
    std::unique_ptr<LockerButton> button(makeButton());
    button->configure(QString(), LockerButtonDTO::primary());
    button->resize(100, 30);
    const QImage image = uikit::testing::render(*button);
    // Near the top the first colour, near the bottom the second.
    EXPECT_PIXEL(image, 50, 1, Palette::primaryGradientStart()) << "top";
    EXPECT_PIXEL(image, 50, 28, Palette::primaryGradientEnd()) << "bottom";
    // The 0.5-pixel edge line covers half of the top row.
    const QColor topFill = image.pixelColor(50, 1);
    QColor halfLine = Palette::white30();
    // Half coverage is expressed as alpha: the line's colour gets 0.15 and is then laid over the
    // fill.
    halfLine.setAlphaF(0.15);
    EXPECT_PIXEL(image, 50, 0, over(halfLine, topFill));
    // Radius 6: the corner pixel stays clear (but for the faint shadow).
    EXPECT_LT(image.pixelColor(0, 0).alpha(), 40);
    EXPECT_TRUE(button->hasEdgeLine());
    EXPECT_TRUE(button->graphicsEffect());
}

TEST(LockerButton, DisabledIsDrawnFadedAndEnablingRestoresTheFill) {
    std::unique_ptr<LockerButton> button(makeButton());
    button->configure(kTitle, LockerButtonDTO::primary());
    button->resize(100, 30);
    const QImage enabled = uikit::testing::render(*button);
    button->setEnabled(false);
    const QImage disabled = uikit::testing::render(*button);
    // The fill shows through at a fraction of its strength: a person sees the difference.
    EXPECT_LT(disabled.pixelColor(50, 28).alpha(), enabled.pixelColor(50, 28).alpha() / 2);
    EXPECT_NE(disabled, enabled);
    button->setEnabled(true);
    // The whole image is compared, so any trace of the faded look left after enabling fails here.
    EXPECT_EQ(uikit::testing::render(*button), enabled);
}

TEST(LockerButton, TheShadowFallsBelowTheButton) {
    QWidget host;
    host.setObjectName(QStringLiteral("host"));
    host.resize(100, 40);
    LockerButton* button = makeButton(&host);
    button->configure(QString(), LockerButtonDTO::primary());
    // The button covers rows 5 to 34, which makes row 4 the last one above it and row 35 the first
    // one below.
    button->setGeometry(0, 5, 100, 30);
    QImage image(host.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Rendering the host catches what is painted outside the button's own rectangle. DrawChildren
    // alone leaves out the window background, which would otherwise fill both sampled rows.
    host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const int above = image.pixelColor(50, 4).alpha();
    const int below = image.pixelColor(50, 35).alpha();
    EXPECT_GT(below, 0);
    EXPECT_GT(below, above);
}

TEST(LockerButton, SecondaryAfterPrimaryLeavesOnlyTheGraphiteFill) {
    std::unique_ptr<LockerButton> button(makeButton());
    button->configure(QString(), LockerButtonDTO::primary());
    // The second style must clear the gradient of the first: rows 2 and 26 then show one and the
    // same colour.
    button->configure(QString(), LockerButtonDTO::secondary());
    button->resize(100, 30);
    const QImage image = uikit::testing::render(*button);
    EXPECT_PIXEL(image, 50, 2, Palette::graphite());
    EXPECT_PIXEL(image, 50, 26, Palette::graphite());
}

TEST(LockerButton, ReturnPressesItOnlyWhileTheStyleHandlesIt) {
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    LockerButton* button = makeButton(&window);
    button->configure(kTitle, LockerButtonDTO::primary());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy clicks(button, &QPushButton::clicked);
    // The key is sent to the window and not to the button, so the press has to find its way to the
    // button by the style's handling of Return.
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 1);
    // A style that does not handle Return gives the key up at once, and the count stays at 1.
    button->configure(kTitle, LockerButtonDTO::secondary());
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 1);
}

// A window of segment buttons beside a primary button: of the visible, enabled buttons whose
// style handles Return, the one configured last gets it.
TEST(LockerButton, ReturnHasOneOwnerPerWindow) {
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    LockerButton* primary = makeButton(&window);
    LockerButton* selected = makeButton(&window);
    LockerButton* unselected = makeButton(&window);
    primary->configure(kTitle, LockerButtonDTO::primary());
    selected->configure(QStringLiteral("Cloud"), LockerButtonDTO::segmentSelected());
    // This one is configured last of all, yet its count stays 0 throughout: its style takes no
    // part in the contest for Return.
    unselected->configure(QStringLiteral("Local"), LockerButtonDTO::segmentUnselected());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy primaryClicks(primary, &QPushButton::clicked);
    QSignalSpy selectedClicks(selected, &QPushButton::clicked);
    QSignalSpy unselectedClicks(unselected, &QPushButton::clicked);
    // The counts are running totals, so each expected tuple differs from the one before in a
    // single place: (0, 1, 0) becomes (1, 1, 0) when the primary button is pressed.
    auto press = [&](Qt::Key key) {
        QTest::keyClick(&window, key);
        return std::tuple(primaryClicks.count(), selectedClicks.count(), unselectedClicks.count());
    };

    EXPECT_EQ(press(Qt::Key_Return), std::tuple(0, 1, 0)) << "the segment was configured last";
    selected->setEnabled(false);
    // Enter, the keypad's key, follows the same ownership as Return.
    EXPECT_EQ(press(Qt::Key_Enter), std::tuple(1, 1, 0)) << "disabled, it hands Return back";
    selected->setEnabled(true);
    selected->hide();
    EXPECT_EQ(press(Qt::Key_Return), std::tuple(2, 1, 0)) << "hidden, it hands Return back";
    selected->show();
    // Shown again, the segment is back in front without a new configure(): hiding and disabling
    // suspend its claim but keep its place in the order.
    EXPECT_EQ(press(Qt::Key_Return), std::tuple(2, 2, 0));
    // Repeating configure() with the same style still counts as the latest one and moves the
    // primary button ahead of the segment.
    primary->configure(kTitle, LockerButtonDTO::primary());
    EXPECT_EQ(press(Qt::Key_Return), std::tuple(3, 2, 0)) << "configured again, it takes Return";
}

TEST(LockerButton, WithoutShadowsDropsTheEdgeLine) {
    std::unique_ptr<LockerButton> button(makeButton());
    button->configure(kTitle, LockerButtonDTO::primary());
    // Going from a style with an edge line to one without must remove the line, not just leave it
    // unset.
    button->configure(kTitle, LockerButtonDTO::textLink());
    EXPECT_FALSE(button->hasEdgeLine());
    button->resize(80, 24);
    const QImage image = uikit::testing::render(*button);
    EXPECT_LT(image.pixelColor(40, 0).alpha(), 40);  // no fill, no line
}

TEST(LockerButton, SwitchStyleMakesACheckableButton) {
    std::unique_ptr<LockerButton> button(makeButton());
    // The test never calls setCheckable() itself; configure() has to do so from the style, or
    // click() would leave the button unchecked.
    button->configure(QStringLiteral("Remember"), LockerButtonDTO::checkbox());
    EXPECT_TRUE(button->isCheckable());
    button->click();
    EXPECT_TRUE(button->isChecked());
}

TEST(LocationButton, IsGraphiteWithItsEdgeLineWhateverTheStylesFill) {
    LocationButton button;
    button.setObjectName(QStringLiteral("locationButton"));
    // Primary brings a gradient on purpose: graphite at row 3 and again at row 23, the last of 24,
    // shows that the style's fill is ignored.
    button.configure(QString(), LockerButtonDTO::primary());
    button.resize(120, 24);
    const QImage image = uikit::testing::render(button);
    EXPECT_PIXEL(image, 60, 3, Palette::graphite());
    EXPECT_PIXEL(image, 60, 23, Palette::graphite());
    QColor halfLine = Palette::white30();
    halfLine.setAlphaF(0.15);
    EXPECT_PIXEL(image, 60, 0, over(halfLine, Palette::graphite())) << "the edge line on top";
}
