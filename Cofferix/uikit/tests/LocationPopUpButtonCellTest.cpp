/*
 * Checks a small arrow button that install places on a combo box. The button is a child of the
 * box, follows its size, and lets mouse events through to it. The tests look at its geometry after
 * resizing, at its own rendering, and at what the box still paints once the button is hidden.
 * Tests that need a visible box or button wait for the window to be exposed first.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QTest>

#include "support/Rendering.h"
#include "uikit/controls/LocationPopUpButtonCell.h"

using namespace uikit;

TEST(LocationPopUpButtonCell, TheButtonFollowsTheTrailingEdgeAndTheVerticalCentre) {
    QWidget window;
    auto* box = new QComboBox(&window);
    box->addItems({QStringLiteral("Documents"), QStringLiteral("Other location…")});
    box->setGeometry(0, 0, 200, 30);
    LocationPopUpButtonCell* button = LocationPopUpButtonCell::install(*box);
    window.resize(400, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // install saw the box at 200 by 30. At 320 by 40 the button must have moved to x = 320 - 2 -
    // 16 = 302 and y = (40 - 16) / 2 = 12.
    box->resize(320, 40);
    const QRect frame = button->geometry();
    EXPECT_EQ(frame.size(), QSize(16, 16));
    EXPECT_EQ(box->width() - (frame.x() + frame.width()), 2);
    EXPECT_DOUBLE_EQ(frame.y() + frame.height() / 2.0, box->height() / 2.0);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Installing again returns the button already there, so a box never carries two of them.
    EXPECT_EQ(LocationPopUpButtonCell::install(*box), button);
    EXPECT_EQ(box->findChildren<LocationPopUpButtonCell*>().size(), 1);
}

TEST(LocationPopUpButtonCell, ABoxWithoutAWindowIsDecoratedOnceShown) {
    QComboBox box;
    LocationPopUpButtonCell* button = LocationPopUpButtonCell::install(box);
    box.resize(240, 28);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_TRUE(button->isVisible());
    // x is 240 - 2 - 16 = 222 and y is (28 - 16) / 2 = 6.
    EXPECT_EQ(button->geometry(), QRect(222, 6, 16, 16));
}

TEST(LocationPopUpButtonCell, DrawsThePurpleGradientUnderWhiteArrows) {
    QComboBox box;
    LocationPopUpButtonCell* button = LocationPopUpButtonCell::install(box);
    const QImage image = uikit::testing::render(*button);
    // Left of the icon, top to bottom: from the first colour towards the second.
    const QColor top = image.pixelColor(2, 1);
    const QColor bottom = image.pixelColor(2, 14);
    EXPECT_TRUE(uikit::testing::near(top, LocationPopUpButtonCell::gradientTop(), 12))
        << uikit::testing::describe(top).toStdString();
    EXPECT_TRUE(uikit::testing::near(bottom, LocationPopUpButtonCell::gradientBottom(), 12))
        << uikit::testing::describe(bottom).toStdString();
    // The corners are curved: the outermost pixel stays clear.
    EXPECT_LT(image.pixelColor(0, 0).alpha(), 128);
    int white = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The comparison counts as 0 or 1, so `white` grows by one for a pixel bright in all
            // three channels.
            white += pixel.red() > 220 && pixel.green() > 220 && pixel.blue() > 220;
        }
    }
    EXPECT_GT(white, 4) << "no arrows drawn";
}

TEST(LocationPopUpButtonCell, TheBoxKeepsItsLookButItsOwnArrow) {
    QComboBox plain;
    QComboBox decorated;
    for (QComboBox* box : {&plain, &decorated}) {
        box->addItem(QStringLiteral("Documents"));
        box->resize(240, 28);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    }
    // Hidden, the button no longer covers anything, and the grab shows what the decorated box
    // itself paints.
    LocationPopUpButtonCell::install(decorated)->hide();
    const QImage after = decorated.grab().toImage();
    const QImage before = plain.grab().toImage();
    QStyleOptionComboBox option;
    option.initFrom(&plain);
    const QRect arrow = plain.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxArrow, &plain);
    // An empty rectangle would contain no pixel and put all differences under changedElsewhere, so
    // the comparison would mean nothing.
    ASSERT_FALSE(arrow.isEmpty());
    int changedInArrow = 0;
    int changedElsewhere = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                // The conditional yields one of the two counters itself and not a copy, so the
                // increment lands in the chosen one.
                ++(arrow.contains(x, y) ? changedInArrow : changedElsewhere);
            }
        }
    }
    EXPECT_GT(changedInArrow, 0) << "the box's own arrow is still drawn";
    EXPECT_EQ(changedElsewhere, 0);
}
