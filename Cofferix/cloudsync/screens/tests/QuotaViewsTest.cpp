/*
 * Drives the quota bar, its gradient view and the low-storage notice as live widgets and reads
 * back geometry, colours, icon names and clicks. Progress goes in through setProgress, and a
 * separate call, updateBar or updateAppearance, follows before anything is read. Tests that depend
 * on the window system first wait until the window is exposed or active.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "cloudsync/screens/LowStorageAdditionalInfoView.h"
#include "cloudsync/screens/QuotaProgressView.h"
#include "support/Rendering.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/style/LockerLabelDTO.h"

namespace {

using namespace cofferix;
using Level = QuotaUsageViewModel::Level;
using uikit::LockerLabelDTO;

TEST(QuotaViews, TheBarFollowsTheProgressAndTheWidthWithItsLevelsColours) {
    QuotaProgressView view;
    // The bar has no parent yet; the loop below finds it attached to the view once progress has
    // been set and updateBar has run.
    EXPECT_EQ(view.progressView()->parent(), nullptr);
    view.resize(200, 6);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    struct Row {
        double progress;
        int width;
        Level level;
    };
    // The width is the view's 200 points times progress over 100, so 30 gives 60 and 97 gives 194.
    // The rows also pass through the three levels.
    for (const Row& row : {Row{0, 0, Level::low}, Row{30, 60, Level::low},
                           Row{90, 180, Level::medium}, Row{97, 194, Level::high}}) {
        view.setProgress(row.progress);
        view.updateBar();
        EXPECT_EQ(view.progressView()->parent(), &view);
        EXPECT_EQ(view.progressView()->geometry(), QRect(0, 0, row.width, 6)) << row.progress;
        EXPECT_EQ(view.progressView()->gradientColor(), QuotaGradientColor::forLevel(row.level))
            << row.progress;
    }
    // A resize lays the bar out again, in proportion.
    view.resize(300, 8);
    // Progress is still 97 from the last row, so the new width is 300 * 0.97 = 291.
    QApplication::processEvents();
    EXPECT_EQ(view.progressView()->geometry(), QRect(0, 0, 291, 8));
}

TEST(QuotaViews, WithoutColoursTheBarDrawsNothing) {
    QuotaGradientView bar;
    bar.resize(20, 4);
    // Alpha 0 in the middle of the bar means that nothing was painted there, not even black.
    EXPECT_PIXEL(uikit::testing::render(bar), 10, 2, QColor(0, 0, 0, 0));
    // The start colour on the left edge, the end colour on the right.
    bar.setGradientColor(QuotaGradientColor::forLevel(Level::high));
    const QImage drawn = uikit::testing::render(bar);
    EXPECT_PIXEL(drawn, 0, 2, QColor(253, 104, 123));
    EXPECT_PIXEL(drawn, 19, 2, QColor(219, 69, 88));
}

class CountingDelegate final : public LowStorageViewDelegate {
public:
    void lowStorageViewClicked() override { ++clicks; }
    int clicks = 0;
};

struct NoticeRow {
    double progress;
    bool hover;
    const char* icon;
    LockerLabelDTO style;
};

TEST(QuotaViews, TheNoticesColourIconAndHover) {
    QWidget window;
    window.resize(400, 40);
    auto* notice = new LowStorageAdditionalInfoView(&window);
    notice->setGeometry(10, 10, 380, 18);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // 94.9 and 95 sit on either side of the switch from amber to red. Plain and hover rows
    // alternate, so leaving is also tested after a real enter.
    const std::vector<NoticeRow> rows = {
        {94.9, false, "yellow_simple", LockerLabelDTO::regular12Amber()},
        {94.9, true, "yellow_on_hover", LockerLabelDTO::regular12LightAmberUnderlined()},
        {95, false, "red_simple", LockerLabelDTO::regular12Red()},
        {95, true, "red_on_hover", LockerLabelDTO::regular12LightRedUnderlined()},
        {99.99, false, "red_simple", LockerLabelDTO::regular12Red()},
    };
    for (const NoticeRow& row : rows) {
        notice->setProgress(row.progress);
        notice->updateAppearance();
        // The enter or leave is sent directly, so the result does not depend on where the pointer
        // is.
        QEvent move(row.hover ? QEvent::Enter : QEvent::Leave);
        QApplication::sendEvent(notice, &move);
        EXPECT_EQ(notice->isMouseOnHover(), row.hover);
        EXPECT_EQ(notice->iconName(), row.icon) << row.progress;
        EXPECT_EQ(notice->storageLabel()->textColor(), row.style.fontColor) << row.icon;
        EXPECT_EQ(notice->storageLabel()->font().underline(), row.hover) << row.icon;
        EXPECT_FALSE(notice->iconView()->pixmap(Qt::ReturnByValue).isNull());
    }
    // The line, then the icon 7 points after it, both 18 high on the bottom edge.
    const QRect label = notice->storageLabel()->geometry();
    EXPECT_EQ(label.topLeft(), QPoint(0, 0));
    EXPECT_EQ(label.height(), 18);
    // QRect::right() is the last column inside the label, hence the + 1. A label 100 wide ends at
    // column 99 and puts the icon at 107.
    EXPECT_EQ(notice->iconView()->geometry(), QRect(label.right() + 1 + 7, 0, 18, 18));
    // Text equal to the key would mean that the localized string was not found.
    EXPECT_NE(notice->storageLabel()->text(), QStringLiteral("left_sidebar_low_storage_label"));
}

TEST(QuotaViews, HoverCountsOnlyInTheActiveWindowAndAPressReachesTheDelegate) {
    LowStorageAdditionalInfoView notice;
    notice.resize(300, 18);
    QEvent enter(QEvent::Enter);
    // The notice was never shown, so its window cannot be active and the enter must leave the
    // plain icon in place.
    QApplication::sendEvent(&notice, &enter);
    EXPECT_FALSE(notice.isMouseOnHover());
    EXPECT_EQ(notice.iconName(), QStringLiteral("yellow_simple"));

    // Without a delegate a press does nothing.
    QTest::mouseClick(&notice, Qt::LeftButton);
    CountingDelegate delegate;
    notice.setLowStorageViewDelegate(&delegate);
    QTest::mouseClick(&notice, Qt::LeftButton);
    // A count of 1 also shows that the press made before the delegate was set is not delivered
    // later.
    EXPECT_EQ(delegate.clicks, 1);
}

}  // namespace
