/*
 * Checks the window helpers: how Escape closes them and who is told, which views keep mouse input
 * from what lies beneath, and how custom gaps in a box layout come out. Windows that need the
 * focus go through showActive(), and colours are read from rendered images. The split view depends
 * on a shared setting, which its test turns off and then on again, so the order of those steps
 * matters to whatever runs later.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include "support/Rendering.h"
#include "uikit/style/Palette.h"
#include "uikit/windows/InteractionDisabledView.h"
#include "uikit/windows/SizeObserveView.h"
#include "uikit/windows/SplitViewNoDivider.h"
#include "uikit/windows/SplitViewSettings.h"
#include "uikit/windows/StackSpacing.h"
#include "uikit/windows/ViewControllerClosableWithESC.h"
#include "uikit/windows/WindowWithoutToolbar.h"

using namespace uikit;

namespace {

// A template, so that it takes any kind of window. ASSERT_TRUE needs a function returning void,
// and a failure ends this helper only: the calling test is marked failed but runs on.
template <class Window>
void showActive(Window& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

}  // namespace

TEST(WindowClosableWithESC, EscapeClosesOnlyWhileEnabled) {
    WindowClosableWithESC window;
    window.setObjectName(QStringLiteral("preferencesWindow"));
    window.setCloseWithEscEnabled(false);
    showActive(window);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    window.setCloseWithEscEnabled(true);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST(WindowWithoutToolbar, EscapeClosesOnceAndTellsOnCloseAfterTheWindowHasGone) {
    WindowWithoutToolbar window;
    window.setObjectName(QStringLiteral("panelWindow"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("panelContent"));
    window.configure(content);
    int closes = 0;
    // Starts as true, so the check below also fails if the callback never runs.
    bool visibleWhenTold = true;
    window.onClose = [&](WindowWithoutToolbar* closed) {
        ++closes;
        // Read inside the callback, which fixes the order: the window is hidden first and told of
        // second.
        visibleWhenTold = closed->isVisible();
    };
    showActive(window);
    QTest::keyClick(&window, Qt::Key_Escape);
    // The second Escape and the close() meet a window already closed and must not be counted.
    QTest::keyClick(&window, Qt::Key_Escape);
    window.close();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(visibleWhenTold);
    // Closing leaves the content in place, so the same window can be shown again.
    EXPECT_EQ(window.centralWidget(), content);

    // Closed again after showing again: told again, once.
    showActive(window);
    window.close();
    EXPECT_EQ(closes, 2);
}

TEST(WindowWithoutToolbar, HidesAnyToolbarAndTakesTheDarkLook) {
    WindowWithoutToolbar window;
    window.setObjectName(QStringLiteral("panelWindow"));
    // Added before configure(), so there is a toolbar to hide. The window is not shown, and
    // isHidden() still tells an explicit hide from that.
    auto* toolbar = window.addToolBar(QStringLiteral("tools"));
    toolbar->setObjectName(QStringLiteral("tools"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("panelContent"));
    window.configure(content);
    window.resize(200, 100);
    EXPECT_TRUE(toolbar->isHidden());
    const QImage image = uikit::testing::render(window);
    EXPECT_PIXEL(image, 100, 50, Palette::panelBackground());
}

TEST(ViewControllerClosableWithESC, EscapeDismissesTheSheet) {
    ViewControllerClosableWithESC sheet;
    sheet.setObjectName(QStringLiteral("createLockerPanel"));
    // Escape has to end the dialog through its rejected() signal, so that code waiting for an
    // answer hears of it; a sheet that merely vanished would fail here.
    QSignalSpy rejected(&sheet, &QDialog::rejected);
    showActive(sheet);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(rejected.count(), 1);
}

TEST(SplitViewNoDivider, IgnoresTheMouseWhileTheSettingIsOff) {
    QWidget window;
    window.setObjectName(QStringLiteral("mainWindow"));
    auto* layout = new QVBoxLayout(&window);
    // Without margins the split view fills the window, so the panes' geometry, given in the split
    // view's coordinates, also holds as window coordinates for the clicks below.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new SplitViewNoDivider;
    split->setObjectName(QStringLiteral("split"));
    auto* left = new QPushButton(QStringLiteral("left"));
    left->setObjectName(QStringLiteral("leftPane"));
    auto* right = new QPushButton(QStringLiteral("right"));
    right->setObjectName(QStringLiteral("rightPane"));
    split->addWidget(left);
    split->addWidget(right);
    layout->addWidget(split);
    window.resize(300, 100);
    showActive(window);
    EXPECT_EQ(split->handleWidth(), 1);
    EXPECT_EQ(split->orientation(), Qt::Horizontal);

    QSignalSpy clicks(left, &QPushButton::clicked);
    SplitViewSettings::shared().setShouldEnableDividers(false);
    // Sent to the native window, so that Qt looks up the widget under the point. A click sent
    // straight to the button would never involve the split view.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, left->geometry().center());
    EXPECT_EQ(clicks.count(), 0);
    SplitViewSettings::shared().setShouldEnableDividers(true);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, left->geometry().center());
    EXPECT_EQ(clicks.count(), 1);

    // The divider between the panes is black.
    const QImage image = uikit::testing::render(*split);
    // right() is the last column of the left pane, so the next one is the divider, a single pixel
    // wide.
    const int divider = left->geometry().right() + 1;
    EXPECT_PIXEL(image, divider, 50, Palette::black());
}

namespace {

class ClickDelegate : public QObject, public InteractionDisabledViewDelegate {
public:
    void didClickInteractionDisabledView() override { ++clicks; }
    int clicks = 0;
};

// Counts the clicks and menus that get past the view.
class Background : public QWidget {
public:
    int presses = 0;
    int menus = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
};

}  // namespace

TEST(InteractionDisabledView, ReportsLeftClicksAndLetsNothingThrough) {
    Background background;
    background.setObjectName(QStringLiteral("screen"));
    background.resize(100, 100);
    auto* blocker = new InteractionDisabledView(&background);
    blocker->setObjectName(QStringLiteral("blocker"));
    blocker->setGeometry(background.rect());
    // Held by pointer so that the test can destroy it while the view still refers to it.
    auto delegate = std::make_unique<ClickDelegate>();
    blocker->setViewDelegate(delegate.get());
    showActive(background);

    QTest::mouseClick(blocker, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(delegate->clicks, 1);
    QTest::mouseClick(blocker, Qt::RightButton, {}, QPoint(50, 50));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(50, 50));
    QApplication::sendEvent(blocker, &menu);
    // Still 1: neither the right click nor the menu request is reported.
    EXPECT_EQ(delegate->clicks, 1);
    EXPECT_EQ(background.presses, 0);
    EXPECT_EQ(background.menus, 0);

    delegate.reset();  // a closed screen is simply not told
    // With the delegate gone the click must reach nobody, and it must still not fall through to
    // the background.
    QTest::mouseClick(blocker, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(background.presses, 0);
}

TEST(SizeObserveView, ReportsTheFrameAsItNowStands) {
    QWidget parent;
    parent.setObjectName(QStringLiteral("parent"));
    auto* view = new SizeObserveView(&parent);
    view->setObjectName(QStringLiteral("observed"));
    std::vector<QRect> frames;
    view->onFrameChange = [&frames](const QRect& frame) { frames.push_back(frame); };
    parent.show();
    // Drops the reports made while the parent was first shown, so what follows comes from
    // setGeometry().
    frames.clear();
    view->setGeometry(5, 6, 70, 80);
    ASSERT_FALSE(frames.empty());
    // A move and a resize may be reported apart, so only the last report has to hold the whole
    // frame.
    EXPECT_EQ(frames.back(), QRect(5, 6, 70, 80));
}

namespace {

// Three views of 50 by 20 in a column. The stretch at the end takes up the spare height, so the
// gaps show the spacing alone.
struct Stack {
    explicit Stack(int spacing) : layout(new QVBoxLayout(&widget)) {
        widget.setObjectName(QStringLiteral("stack"));
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(spacing);
        // A reference to the pointer, so that the new view is stored in the array.
        for (QWidget*& view : views) {
            view = new QWidget;
            view->setFixedSize(50, 20);
            layout->addWidget(view);
        }
        layout->addStretch();
        views[0]->setObjectName(QStringLiteral("first"));
        views[1]->setObjectName(QStringLiteral("second"));
        views[2]->setObjectName(QStringLiteral("third"));
    }
    // The empty pixels between view `i` and the next one.
    int gapAfter(int i) {
        widget.resize(50, 200);
        // The widget is never shown, so the layout is made to place the views now; otherwise the
        // geometry read next could be stale.
        layout->activate();
        // bottom() is the last row inside a view, hence the -1. With a spacing of 12 the first
        // view covers rows 0 to 19 and the second starts at 32: 32 - 19 - 1 = 12.
        return views[i + 1]->geometry().top() - views[i]->geometry().bottom() - 1;
    }

    // Declared before the layout, which takes its address in the initialiser list. The widget owns
    // the layout and the views.
    QWidget widget;
    QVBoxLayout* layout;
    QWidget* views[3];
};

}  // namespace

class StackSpacingGap : public ::testing::TestWithParam<int> {};

// Against a layout spacing of 12, and against the style's default.
TEST_P(StackSpacingGap, IsExactlyTheCustomSpacingSmallerOrLarger) {
    // A spacing of -1 makes the layout fall back to the style's own value.
    for (const int layoutSpacing : {12, -1}) {
        Stack stack(layoutSpacing);
        // Measured before any change, because the style's default is not known in advance.
        const int normal = stack.gapAfter(0);
        setCustomSpacingBefore(*stack.layout, stack.views[2], GetParam());
        EXPECT_EQ(stack.gapAfter(1), GetParam()) << "layout spacing " << layoutSpacing;
        EXPECT_EQ(stack.gapAfter(0), normal) << "the other gap keeps the layout's spacing";
        EXPECT_EQ(stack.views[1]->height(), 20) << "the view keeps its size";
        // A gap set before the third view is read back as the gap after the second: both names
        // mean the same space.
        EXPECT_EQ(customSpacingAfter(*stack.layout, stack.views[1]), GetParam());
    }
}

// Against 12, the values 0 and 4 shrink the gap and 24 widens it.
INSTANTIATE_TEST_SUITE_P(Spacings, StackSpacingGap, ::testing::Values(0, 4, 24));

TEST(StackSpacing, ASecondSpacingReplacesTheFirstAndStrangersChangeNothing) {
    Stack stack(12);
    setCustomSpacingBefore(*stack.layout, stack.views[0], 40);  // the first view: nothing changes
    setCustomSpacingBefore(*stack.layout, stack.views[2], 4);
    setCustomSpacingBefore(*stack.layout, stack.views[2], 30);
    EXPECT_EQ(stack.gapAfter(0), 12);
    // 30 and not 34: the later value replaces the earlier one and is not added to it.
    EXPECT_EQ(stack.gapAfter(1), 30);
    EXPECT_EQ(customSpacingAfter(*stack.layout, stack.views[0]), std::nullopt);

    // Sets the gaps on both sides of the middle view at once, which also replaces the 30.
    setCustomSpacingBeforeAndAfter(*stack.layout, stack.views[1], 2);
    EXPECT_EQ(stack.gapAfter(0), 2);
    EXPECT_EQ(stack.gapAfter(1), 2);

    QWidget stranger;
    stranger.setObjectName(QStringLiteral("stranger"));
    setCustomSpacingBeforeAndAfter(*stack.layout, &stranger, 50);
    // Three views and the stretch: neither the stranger nor the custom gaps have left an extra
    // item in the layout.
    EXPECT_EQ(stack.layout->count(), 4);
}
