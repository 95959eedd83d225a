/*
 * Follows a toast from configure() through showIn() to its removal, on a fake clock that moves
 * only when a test advances it. configure() supplies the record, and showIn() makes the toast a
 * child of the window and puts it in the corner. A positive duration ends it by itself; a click on
 * the toast or its close button ends it at once. One toast can be configured and shown again.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <chrono>

#include "support/FakeScheduler.h"
#include "support/Rendering.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/style/Palette.h"
#include "uikit/toasts/ToastNotificationView.h"

using namespace uikit;
using namespace std::chrono_literals;

namespace {

struct ToastFixture : ::testing::Test {
    uikit::testing::FakeScheduler clock;
    QWidget window;
    // Starts without a parent, so until it is shown nothing but the fixture owns it.
    ToastNotificationView* toast = new ToastNotificationView(&clock);

    void SetUp() override {
        window.setObjectName(QStringLiteral("mainWindowContent"));
        window.resize(600, 400);
        window.show();
    }
    // Runs before the members are destroyed, so the clock is still alive and a toast still in the
    // window leaves it before the window deletes its children. A dismissed toast may have no
    // parent to delete it.
    void TearDown() override { delete toast; }
    bool shown() const { return toast->parentWidget() == &window && toast->isVisible(); }
};

}  // namespace

TEST_F(ToastFixture, ShowsInTheBottomRightCornerAndGoesAfterItsDuration) {
    toast->configure({2, ToastKind::Success, QStringLiteral("Locker created")});
    toast->showIn(&window);
    EXPECT_TRUE(shown());
    // The toast is 312 by 50 and keeps 18 from both edges, which puts its top left corner at (270,
    // 332).
    EXPECT_EQ(toast->geometry(), QRect(600 - 18 - 312, 400 - 18 - 50, 312, 50));
    // Stops one millisecond short of 2 seconds, so the next step fixes the exact moment of
    // removal.
    clock.advance(1999ms);
    EXPECT_TRUE(shown());
    clock.advance(1ms);
    EXPECT_FALSE(shown());
}

TEST_F(ToastFixture, FollowsTheCornerWhenTheWindowResizes) {
    toast->configure({0, ToastKind::Info, QStringLiteral("Hi")});
    toast->showIn(&window);
    window.resize(700, 500);
    // The extra 1 is there because QRect's bottomRight() is the last pixel inside, here (681,
    // 481).
    EXPECT_EQ(toast->geometry().bottomRight(), QPoint(700 - 18 - 1, 500 - 18 - 1));
}

// A later toast is never taken away by the removal the earlier one scheduled.
TEST_F(ToastFixture, ALaterToastOutlivesTheEarlierOnesRemoval) {
    toast->configure({1, ToastKind::Error, QStringLiteral("A")});
    toast->showIn(&window);
    clock.advance(500ms);
    toast->configure({3, ToastKind::Success, QStringLiteral("B")});
    toast->showIn(&window);
    // The clock is at 1100 ms, past the 1000 at which A was to go. B was shown at 500 for 3
    // seconds and so is due at 3500, which the last advance reaches exactly.
    clock.advance(600ms);  // A's removal is due now
    EXPECT_TRUE(shown());
    EXPECT_EQ(toast->label()->text(), QStringLiteral("B"));
    clock.advance(2400ms);
    EXPECT_FALSE(shown());
}

TEST_F(ToastFixture, ANonPositiveDurationStaysUntilClicked) {
    // The second round reuses the toast just dismissed, so it also shows that a click leaves it
    // fit to be shown again.
    for (double duration : {0.0, -1.0}) {
        toast->configure({duration, ToastKind::Warning, QStringLiteral("Offline")});
        toast->showIn(&window);
        clock.advance(std::chrono::hours(1));
        EXPECT_TRUE(shown());
        // Nothing is waiting on the clock: no removal was scheduled at all, not merely a late one.
        EXPECT_EQ(clock.pending(), 0u);
        QTest::mouseClick(toast, Qt::LeftButton, {}, QPoint(150, 25));  // its background
        EXPECT_FALSE(shown());
    }
}

TEST_F(ToastFixture, TheCloseButtonDismisses) {
    toast->configure({0, ToastKind::Info, QStringLiteral("Copied")});
    toast->showIn(&window);
    toast->closeButton()->click();
    EXPECT_FALSE(shown());
}

TEST_F(ToastFixture, ShowingWithoutARecordDoesNothing) {
    toast->showIn(&window);
    EXPECT_EQ(toast->parentWidget(), nullptr);
}

TEST_F(ToastFixture, PicksTheIconOfTheKind) {
    toast->configure({0, ToastKind::Error, QStringLiteral("x")});
    EXPECT_EQ(toast->shownIconName(), QStringLiteral("toast-icon-error"));
    toast->configure({0, ToastKind::Info, QStringLiteral("x")});
    EXPECT_EQ(toast->shownIconName(), QStringLiteral("toast-icon-info"));
    EXPECT_FALSE(toast->iconImageView()->pixmap(Qt::ReturnByValue).isNull());
    // 3 is the last raw value checked that has a kind; 4 gives no value instead of a default kind.
    EXPECT_EQ(toastKindFromRawValue(3), ToastKind::Info);
    EXPECT_EQ(toastKindFromRawValue(4), std::nullopt);
}

TEST_F(ToastFixture, DrawsItsBackgroundBorderAndWhiteText) {
    toast->configure({0, ToastKind::Info, QStringLiteral("Saved")});
    toast->showIn(&window);
    const QImage image = uikit::testing::render(*toast);
    EXPECT_PIXEL(image, 156, 5, Palette::toastBackground());
    // The border colour is translucent, so the expected pixel is that colour laid over the
    // background.
    EXPECT_PIXEL(image, 156, 0,
                 uikit::testing::over(Palette::white20(), Palette::toastBackground()));
    EXPECT_PIXEL(image, 0, 25,
                 uikit::testing::over(Palette::white20(), Palette::toastBackground()));
    EXPECT_EQ(toast->label()->textColor(), Palette::white());
    // Icon and close button at 18 from the sides, the label between them 10 apart.
    EXPECT_EQ(toast->iconImageView()->geometry(), QRect(18, 14, 22, 22));
    EXPECT_EQ(toast->closeButton()->geometry(), QRect(312 - 18 - 22, 14, 22, 22));
    EXPECT_EQ(toast->label()->geometry().left(), 18 + 22 + 10);
    // right() is the last pixel inside, so the label runs from 50 to 261.
    EXPECT_EQ(toast->label()->geometry().right(), 312 - 18 - 22 - 10 - 1);
}
