/*
 * Checks the hint panel built from a ToolTip: its two texts, its two optional buttons with their
 * styles, and the callbacks they run. A button without text is hidden, and a click without a
 * callback has no effect.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/tooltips/ToolTipViewController.h"

using namespace uikit;

TEST(ToolTipViewController, WithoutButtonTextsBothButtonsAreHidden) {
    // The fields are title, subtitle, primary text, secondary text, primary callback and secondary
    // callback, in that order; an empty text is what hides a button.
    ToolTipViewController hint(
        ToolTip{QStringLiteral("Lockers"), QStringLiteral("Keep files here"), {}, {}, {}, {}});
    hint.show();
    EXPECT_EQ(hint.titleLabel()->text(), QStringLiteral("Lockers"));
    EXPECT_EQ(hint.subtitleLabel()->text(), QStringLiteral("Keep files here"));
    EXPECT_FALSE(hint.titleLabel()->isHidden());
    EXPECT_TRUE(hint.primaryButton()->isHidden());
    EXPECT_TRUE(hint.secondaryButton()->isHidden());
}

TEST(ToolTipViewController, ButtonsRunTheirCallbacksWithTheirStyles) {
    int primary = 0;
    int secondary = 0;
    ToolTipViewController hint(ToolTip{QStringLiteral("Add files"), QStringLiteral("Drop here"),
                                       QStringLiteral("Next"), QStringLiteral("Skip"),
                                       [&primary] { ++primary; }, [&secondary] { ++secondary; }});
    hint.show();
    EXPECT_FALSE(hint.primaryButton()->isHidden());
    // dto() is dereferenced, so the styles are compared by value and not by address.
    EXPECT_EQ(*hint.primaryButton()->dto(), LockerButtonDTO::primaryLarge());
    EXPECT_EQ(*hint.secondaryButton()->dto(), LockerButtonDTO::textLink());
    hint.secondaryButton()->click();
    EXPECT_EQ(secondary, 1);
    EXPECT_EQ(primary, 0);
    hint.primaryButton()->click();
    EXPECT_EQ(primary, 1);
}

TEST(ToolTipViewController, APrimaryButtonWithoutCallbackDoesNothing) {
    int secondary = 0;
    // Only the secondary callback is set, so a primary click that ran the wrong one would be
    // counted. click() works without the hint being shown.
    ToolTipViewController hint(ToolTip{
        QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("OK"), {}, {}, [&secondary] {
            ++secondary;
        }});
    hint.primaryButton()->click();
    EXPECT_EQ(secondary, 0);
}

TEST(ToolTipViewController, ReturnPressesTheProminentButtonOnly) {
    int primary = 0;
    int secondary = 0;
    ToolTipViewController hint(ToolTip{QStringLiteral("T"), QStringLiteral("S"),
                                       QStringLiteral("Next"), QStringLiteral("Skip"),
                                       [&primary] { ++primary; }, [&secondary] { ++secondary; }});
    hint.show();
    hint.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&hint));
    // The key is sent to the hint and not to a button, so the hint itself has to turn Return into
    // a press of the primary one.
    QTest::keyClick(&hint, Qt::Key_Return);
    EXPECT_EQ(primary, 1);
    EXPECT_EQ(secondary, 0);
}
