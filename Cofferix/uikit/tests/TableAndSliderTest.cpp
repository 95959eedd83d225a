/*
 * Drives the table, the slider and the stacked list with synthetic events and compares their
 * callbacks with Qt's own selection, signals and geometry. The table tests share a fixture with a
 * three-row model and two click counters. The snapping rules are checked on a bare slider cell
 * with hand-made tick lists, and then once more through a real drag on the whole slider.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "support/Pointer.h"
#include "support/ShellDoubles.h"
#include "uikit/lists/ScrollableListView.h"
#include "uikit/lists/SettingsSlider.h"
#include "uikit/lists/SliderCell.h"
#include "uikit/lists/TableView.h"

using namespace uikit;
using uikit::testing::ShellDoubles;

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The doubles are one shared instance, so a modal flag set by an earlier test would still
        // hold here without the reset.
        ShellDoubles::instance().reset();
        m_model.setRowCount(3);
        m_model.setColumnCount(1);
        m_table = std::make_unique<TableView>();
        m_table->setObjectName(QStringLiteral("table"));
        m_table->setModel(&m_model);
        // With this policy Qt emits customContextMenuRequested instead of opening a menu, which
        // gives the tests a signal to count.
        m_table->setContextMenuPolicy(Qt::CustomContextMenu);
        m_table->resize(200, 200);
        m_table->show();
        m_table->onLeftClick = [this] { ++m_left; };
        m_table->onRightClick = [this] { ++m_right; };
    }
    // visualRect() answers in viewport coordinates, which is why clicks are sent to viewport() and
    // not to the table.
    QPoint firstRow() const { return m_table->visualRect(m_model.index(0, 0)).center(); }
    // A secondary press as the window system sends it: the press, then the menu request.
    void secondaryClick() {
        QTest::mousePress(m_table->viewport(), Qt::RightButton, {}, firstRow());
        QContextMenuEvent menu(QContextMenuEvent::Mouse, firstRow(),
                               m_table->viewport()->mapToGlobal(firstRow()));
        QCoreApplication::sendEvent(m_table->viewport(), &menu);
        QTest::mouseRelease(m_table->viewport(), Qt::RightButton, {}, firstRow());
    }

    // Declared before the table so that it outlives it: members are destroyed in reverse order.
    QStandardItemModel m_model;
    std::unique_ptr<TableView> m_table;
    int m_left = 0;
    int m_right = 0;
};

TEST_F(TableViewTest, ASecondaryClickReportsAndOpensTheMenu) {
    QSignalSpy menus(m_table.get(), &QWidget::customContextMenuRequested);
    secondaryClick();
    EXPECT_EQ(m_right, 1);
    EXPECT_EQ(m_left, 0);
    EXPECT_EQ(menus.count(), 1);
}

TEST_F(TableViewTest, UnderAModalViewASecondaryClickDoesNothing) {
    ShellDoubles::instance().modalCoordinator.modalShown = true;
    QSignalSpy menus(m_table.get(), &QWidget::customContextMenuRequested);
    secondaryClick();
    EXPECT_EQ(m_right, 0);
    EXPECT_EQ(m_left, 0);
    EXPECT_EQ(menus.count(), 0);
}

TEST_F(TableViewTest, AControlClickExtendsTheSelectionAndOpensNoMenu) {
    QSignalSpy menus(m_table.get(), &QWidget::customContextMenuRequested);
    QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {}, firstRow());
    QTest::mouseClick(m_table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      m_table->visualRect(m_model.index(1, 0)).center());
    EXPECT_TRUE(m_table->selectionModel()->isSelected(m_model.index(0, 0)));
    EXPECT_TRUE(m_table->selectionModel()->isSelected(m_model.index(1, 0)));
    // Both clicks count as left clicks, the one with the modifier included.
    EXPECT_EQ(m_left, 2);
    EXPECT_EQ(m_right, 0);
    EXPECT_EQ(menus.count(), 0);
}

TEST_F(TableViewTest, APlainClickReportsAndSelects) {
    // The first click runs with no callback set: the row must be selected all the same. The second
    // shows that a callback does not take the place of the selection.
    m_table->onLeftClick = nullptr;
    QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {}, firstRow());
    EXPECT_EQ(m_table->selectionModel()->selectedIndexes().value(0), m_model.index(0, 0));
    m_table->onLeftClick = [this] { ++m_left; };
    QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {},
                      m_table->visualRect(m_model.index(1, 0)).center());
    EXPECT_EQ(m_left, 1);
    EXPECT_EQ(m_table->selectionModel()->selectedIndexes().value(0), m_model.index(1, 0));
}

// One step of a drag: where the pointer is, and the tick-only setting before and after it.
struct SnapCase {
    qreal distance;  // from tick mark 3
    bool before;     // the setting before the step
    bool after;
};

class IconSizeSnapping : public ::testing::TestWithParam<SnapCase> {};

TEST_P(IconSizeSnapping, FollowsTheDistanceToTheNearestMark) {
    const QList<qreal> ticks{0, 20, 40, 60, 80};
    SliderCell cell(SliderCellType::iconResize);
    cell.setAllowsTickMarkValuesOnly(GetParam().before);
    // Mark 3 lies at 60, so a distance of -4 puts the pointer at 56.
    cell.continueTracking(60 + GetParam().distance, ticks);
    EXPECT_EQ(cell.allowsTickMarkValuesOnly(), GetParam().after);
}

// The cases pin three zones. Up to and including 2 from a mark, on either side, the setting goes
// on; at 3 and 4 it goes off; at 10 it stays as it was, on or off. The exact limits between 2 and
// 3 and between 4 and 10 are not pinned. Cases are named by index because gtest does not take
// signs or dots in a name.
INSTANTIATE_TEST_SUITE_P(Distances, IconSizeSnapping,
                         ::testing::Values(SnapCase{1.5, false, true}, SnapCase{-1.5, false, true},
                                           SnapCase{2, false, true}, SnapCase{3, true, false},
                                           SnapCase{-4, true, false}, SnapCase{10, true, true},
                                           SnapCase{10, false, false}, SnapCase{0, false, true}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// 80.5 is only 0.5 from the mark at 80, which would snap at any scanned mark. The nearest scanned
// one is 60, at a distance of 20.5, so the setting stays off.
TEST(SliderCell, TheLastMarkIsNotScanned) {
    SliderCell cell(SliderCellType::iconResize);
    cell.continueTracking(80.5, {0, 20, 40, 60, 80});
    EXPECT_FALSE(cell.allowsTickMarkValuesOnly());
}

TEST(SliderCell, AutoLockTakesOnlyTickValuesFromTheEighthMark) {
    // Nine marks from 0 to 160, which puts the eighth, ticks[7], at 140.
    QList<qreal> ticks;
    for (int i = 0; i < 9; ++i) {
        ticks << i * 20.0;
    }
    // From 140 on, the distance no longer matters: 150 is 10 from both neighbours and still turns
    // the setting on. A new cell for each position keeps one step's result from carrying over to
    // the next.
    for (const qreal x : {140.0, 150.0, 159.0, 170.0}) {
        SliderCell cell(SliderCellType::appLock);
        cell.continueTracking(x, ticks);
        EXPECT_TRUE(cell.allowsTickMarkValuesOnly()) << x;
    }
    // Below 140 the usual distance rule holds: 137 is 3 short of ticks[7], which releases, and 130
    // lies midway between 120 and 140, which changes nothing.
    SliderCell cell(SliderCellType::appLock);
    cell.setAllowsTickMarkValuesOnly(true);
    cell.continueTracking(137, ticks);  // 3 from mark 6: released
    EXPECT_FALSE(cell.allowsTickMarkValuesOnly());
    cell.continueTracking(130, ticks);  // 10 from any mark: stays
    EXPECT_FALSE(cell.allowsTickMarkValuesOnly());
}

TEST(SettingsSlider, ADragCloseToAMarkSnapsOntoIt) {
    ShellDoubles::instance().reset();
    SettingsSlider slider(SliderCellType::iconResize);
    slider.setObjectName(QStringLiteral("iconSizeSlider"));
    slider.setRange(0, 400);
    // 0 to 400 in steps of 100 gives the five marks expected below; ticks[1] stands for the value
    // 100.
    slider.setTickInterval(100);
    slider.resize(420, 24);
    slider.show();
    const QList<qreal> ticks = slider.tickMarkLeftEdges();
    ASSERT_EQ(ticks.size(), 5);
    const int y = slider.height() / 2;
    // The press lands well away from the mark, so the snap comes from the move. int() drops the
    // fraction of the mark's edge, so the true distances of the next two moves can be up to a
    // pixel less than 1 and 3.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(int(ticks[1]) - 20, y));
    uikit::testing::movePointer(slider, QPoint(int(ticks[1]) + 1, y), Qt::LeftButton);
    EXPECT_TRUE(slider.cell().allowsTickMarkValuesOnly());
    EXPECT_EQ(slider.sliderPosition(), 100);
    uikit::testing::movePointer(slider, QPoint(int(ticks[1]) + 3, y), Qt::LeftButton);
    EXPECT_FALSE(slider.cell().allowsTickMarkValuesOnly());
    // Once released, the slider follows the pointer again; the width of 420 for 400 values makes a
    // few pixels enough to leave 100.
    EXPECT_NE(slider.sliderPosition(), 100);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(int(ticks[1]) + 3, y));
}

namespace {

// A view that carries the item interface; this is what sets it apart from the plain widget in the
// middle of the list.
class Item : public QWidget, public ScrollableListViewItem {};

// Offers three views, of which only 0 and 2 are items. Each call makes a new widget without a
// parent, so a second reload receives fresh ones.
class Owner : public QObject, public ScrollableListViewDataSource {
public:
    int numberOfItems() const override { return 3; }
    QWidget* itemView(int index) override {
        QWidget* view = index == 1 ? new QWidget : new Item;
        view->setObjectName(QStringLiteral("item%1").arg(index));
        view->setFixedHeight(30);
        return view;
    }
};

}  // namespace

TEST(ScrollableListView, StacksItemsFromTheTopAndListsOnlyItemViews) {
    ScrollableListView list;
    list.resize(200, 50);
    Owner owner;
    list.setDataSource(&owner);
    list.reloadData();
    list.reloadData();  // filling again replaces the column
    list.show();
    const auto views = list.arrangedViews();
    // Two, not four: the second reload left nothing of the first behind, and the plain widget is
    // not listed.
    ASSERT_EQ(views.size(), 2);
    EXPECT_EQ(views[0]->objectName(), QStringLiteral("item0"));
    EXPECT_EQ(views[1]->objectName(), QStringLiteral("item2"));
    EXPECT_EQ(views[0]->y(), 0);
    // Two rows of 30 lie above, so the unlisted middle view still takes its place in the column.
    EXPECT_EQ(views[1]->y(), 60);
    EXPECT_EQ(views[0]->width(), list.stackView()->width());
    // Three rows of 30 make 90, against a list height of 50.
    EXPECT_GT(list.stackView()->height(), list.height());  // taller than the list: it scrolls
}
