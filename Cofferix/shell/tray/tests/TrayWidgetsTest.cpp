/*
 * Exercises the tray's cells and popover window as real widgets, so it needs a running
 * QApplication and a screen. Cells are configured with row records and then sent events or drawn.
 * The window tests go through the controller: updating it rebuilds the rows, and the window lays
 * them out in the same order. Closing and hiding the window are checked separately because they
 * leave different state behind.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include "cloudsync/screens/SyncStateCell.h"
#include "shell/tray/TrayBarPopoverController.h"
#include "shell/tray/TrayCells.h"
#include "shell/tray/TrayWidgets.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/progress/LayerAnimation.h"

namespace {

using namespace cofferix;

TEST(TrayImages, EveryImageNamedByTheTrayIsThere) {
    // The list is kept by hand, so an image name added to the presentations has to be added here
    // as well. A missing image shows up as a null pixmap.
    for (const char* name :
         {"tray_up_to_date_icon", "tray_syncing_icon", "tray_offline_icon", "tray_warning_icon",
          "tray_new_notifications_icon", "menu_warning_icon", "arrowsSyncingIcon",
          "noConnectionIcon", "up_to_date_tray_icon", "menu_notification_icon"}) {
        EXPECT_FALSE(trayImage(QString::fromLatin1(name)).pixmap(22, 22).isNull()) << name;
    }
}

TEST(TrayBarTextCell, HoverShowsTheBandAndAClickRunsTheRow) {
    int clicks = 0;
    TrayBarTextCell cell;
    // The cell is never shown, so it gets its size here; the grab below needs an area that
    // contains the sampled pixel.
    cell.resize(200, 20);
    cell.configure(TrayBarTextCellDTO{TrayBarTextItem::quitApp, [&] { ++clicks; }});
    EXPECT_EQ(cell.titleLabel()->text(), trayBarTextItemTitle(TrayBarTextItem::quitApp));
    EXPECT_FALSE(cell.isHighlighted());
    // A plain QEvent carries no pointer position, so the highlight rests on the event type alone.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&cell, &enter);
    EXPECT_TRUE(cell.isHighlighted());
    const QImage hovered = cell.grab().toImage();
    EXPECT_EQ(QColor(hovered.pixel(2, 2)), QColor(109, 104, 204));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&cell, &leave);
    EXPECT_FALSE(cell.isHighlighted());
    // The row runs on the press; no release is ever sent.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&cell, &press);
    EXPECT_EQ(clicks, 1);
    // A record of another kind leaves the cell as it was.
    cell.configure(TraySeparatorCellDTO{});
    // Still runs the quit callback, so the unsuitable record replaced neither the text row nor its
    // action.
    QApplication::sendEvent(&cell, &press);
    EXPECT_EQ(clicks, 2);
}

TEST(SyncStateCell, ShowsTheStatesImageAndTitleAndSpinsOnlyWhileSyncing) {
    SyncStateCell cell(trayImage);
    cell.resize(240, 28);
    cell.show();
    // The spin depends on drawing, so the window has to be on screen before the cases run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cell));
    struct Case {
        TraySyncState state;
        bool spins;
    };
    // Syncing is given twice in a row because configuring a spinning cell again must keep it
    // spinning; upToDate then has to stop it.
    for (const Case& c :
         {Case{TraySyncState::syncing(), true}, Case{TraySyncState::syncing(), true},
          Case{TraySyncState::upToDate(), false}}) {
        const TrayPresentation shown =
            TrayStateHandler::presentation(TrayState::sync(c.state), true);
        ASSERT_FALSE(shown.title.isEmpty());
        cell.configure(SyncStateCellDTO{shown.imageName, shown.title, 28, c.spins});
        SCOPED_TRACE(shown.title.toStdString());
        EXPECT_FALSE(cell.imageView()->pixmap(Qt::ReturnByValue).isNull());
        EXPECT_EQ(cell.imageView()->property("imageName").toString(), shown.imageName);
        EXPECT_EQ(cell.titleLabel()->text(), shown.title);
        EXPECT_EQ(cell.accessibleName(), shown.title);
        // The spin starts with the next drawing.
        cell.repaint();
        // Checks the cell's own answer and the animation attached to the image view, so the two
        // cannot drift apart.
        EXPECT_EQ(cell.isAnimationRunning(), c.spins);
        EXPECT_EQ(
            uikit::layerAnimation(cell.imageView(), uikit::AnimationType::Rotation) != nullptr,
            c.spins);
    }
    // A title longer than the row is cut at its end, never wrapped out of the row.
    cell.configure(SyncStateCellDTO{QStringLiteral("tray_up_to_date_icon"),
                                    QString(200, QLatin1Char('x')), 28, false});
    // 200 letters cannot fit in 240 pixels, so the label's text itself must end in an ellipsis.
    EXPECT_TRUE(cell.titleLabel()->text().endsWith(QChar(0x2026)));
}

TEST(TrayPopoverWindow, TheFirstRowShowsTheSyncState) {
    TrayPopoverCollaborators collaborators;
    collaborators.access = [] { return TrayAccess{true, true}; };
    TrayBarPopoverController controller(collaborators);
    TrayPopoverWindow window(controller);
    // The window already exists at this point, so it has to pick up the rows from the controller's
    // update.
    controller.update(TrayState::sync(TraySyncState::upToDate()));
    auto* header = qobject_cast<SyncStateCell*>(window.rowsView()->layout()->itemAt(0)->widget());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(
        header->titleLabel()->text(),
        TrayStateHandler::presentation(TrayState::sync(TraySyncState::upToDate()), true).title);
}

TEST(TrayPopoverWindow, ShowsTheRowsUnderTheIconInsideTheScreen) {
    TrayPopoverCollaborators collaborators;
    collaborators.access = [] { return TrayAccess{true, false}; };
    TrayBarPopoverController controller(collaborators);
    TrayPopoverWindow window(controller);
    controller.update(TrayState::sync(TraySyncState::syncing()));
    // The test passes on the controller's measurements itself before checking the window's size.
    window.setContentSize(QSizeF(controller.contentWidth(), controller.contentHeight()));
    ASSERT_EQ(window.rowsView()->layout()->count(), 7);
    EXPECT_EQ(window.rowsView()->layout()->itemAt(0)->widget()->height(), 28);
    EXPECT_EQ(window.rowsView()->layout()->itemAt(1)->widget()->height(), 32);
    // Signed in but locked selects the wide layout, and its seven rows add up to 144 before the
    // margins.
    EXPECT_EQ(window.size(), QSize(int(trayPopoverWideWidth), int(144 + trayPopoverTopMargin +
                                                                 trayPopoverBottomMargin)));

    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The icon starts 10 pixels from the right edge and is 24 wide, so it runs past the screen. A
    // popover placed straight under it would too, and has to be shifted left.
    window.showUnder(QRect(available.right() - 10, available.top(), 24, 24));
    EXPECT_TRUE(window.isShown());
    EXPECT_TRUE(available.contains(window.geometry())) << "clamped to the screen";
    // The top edge meets the icon's bottom: 24 is the icon's height.
    EXPECT_EQ(window.y(), available.top() + 24);
    window.close();
    EXPECT_FALSE(window.isShown());
}

TEST(TrayPopoverWindow, TheIconClickThatClosedItAsAnOutsideClickLeavesItClosed) {
    TrayBarPopoverController controller({});
    TrayPopoverWindow window(controller);
    window.showUnder(QRect(10, 10, 24, 24));
    ASSERT_TRUE(window.isVisible());
    // Hiding clears isVisible but leaves isShown set. If isShown followed visibility, the click on
    // the icon that dismissed the popup would find it closed and open it again.
    window.hide();  // what a click outside the popup does
    EXPECT_TRUE(window.isShown()) << "the activation right after it toggles to closed";
    // Closing has to work on an already hidden window, since this is what resets isShown.
    window.close();
    EXPECT_FALSE(window.isShown());
}

}  // namespace
