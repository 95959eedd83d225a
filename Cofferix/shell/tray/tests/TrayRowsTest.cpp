/*
 * Checks the plain functions that turn tray state and access into popover rows, heights and
 * widths, without creating a widget. Rows come back as type-erased records, so the tests recover
 * the concrete record with as<>, which gives null for another kind. Actions are passed in as
 * callbacks and stored in the rows that run them.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "cxinterface/CXSecretBytes.h"
#include "shell/tray/TrayRows.h"

namespace {

using namespace cofferix;

// Names a text row by its title and any other row by its cell identifier, so that entries such as
// open and quit can be told apart in the expected lists.
QStringList identifiers(const std::vector<uikit::CellPresentable>& rows) {
    QStringList names;
    for (const auto& row : rows) {
        const auto* text = row.as<TrayBarTextCellDTO>();
        names << (text ? trayBarTextItemTitle(text->type) : row.cellIdentifier());
    }
    return names;
}

TEST(TrayPopoverRows, FollowTheAccess) {
    const QString open = trayBarTextItemTitle(TrayBarTextItem::openApp);
    const QString logOut = trayBarTextItemTitle(TrayBarTextItem::logOut);
    const QString logIn = trayBarTextItemTitle(TrayBarTextItem::logIn);
    const QString quit = trayBarTextItemTitle(TrayBarTextItem::quitApp);
    const QString sync = QStringLiteral("SyncStateCell");
    const QString password = QStringLiteral("MasterPasswordFieldCell");
    const QString separator = QStringLiteral("TraySeparatorCell");
    struct Case {
        // The first flag is signed in, the second unlocked.
        TrayAccess access;
        QStringList rows;
        // Sum of the row heights without margins. A text row is 20, a separator 12, the sync row
        // 28 and the password row 32. Signed in but locked gives 28 + 32 + 2 * 12 + 3 * 20 = 144.
        qreal rowsHeight;
    };
    // Covers the four combinations of the flags. Unlocked without signed in gives the signed-out
    // rows, so the second flag counts only when the first is set.
    const Case cases[] = {
        {{false, false}, {open, separator, logIn, quit}, 72},
        {{false, true}, {open, separator, logIn, quit}, 72},
        {{true, false}, {sync, password, separator, open, separator, logOut, quit}, 144},
        {{true, true}, {sync, separator, open, separator, logOut, quit}, 112},
    };
    for (const Case& c : cases) {
        const auto rows =
            trayPopoverRows(TrayState::sync(TraySyncState::upToDate()), c.access, {});
        EXPECT_EQ(identifiers(rows), c.rows);
        EXPECT_EQ(trayPopoverContentHeight(rows),
                  c.rowsHeight + trayPopoverTopMargin + trayPopoverBottomMargin);
    }
}

TEST(TrayPopoverRows, TheSyncRowShowsTheState) {
    const TrayAccess unlocked{true, true};
    const auto syncing = trayPopoverRows(TrayState::sync(TraySyncState::syncing()), unlocked, {});
    // Points into the vector above, which therefore has to stay alive while the row is read.
    const auto* row = syncing.front().as<SyncStateCellDTO>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->image, QStringLiteral("arrowsSyncingIcon"));
    EXPECT_TRUE(row->showAnimation);
    EXPECT_EQ(row->height, 28);

    // Pending changes are shown in the same leading row as a sync state, with another image and no
    // animation.
    const auto pending = trayPopoverRows(TrayState::newChangesPending(), unlocked, {});
    row = pending.front().as<SyncStateCellDTO>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->image, QStringLiteral("menu_notification_icon"));
    EXPECT_FALSE(row->showAnimation);
}

TEST(TrayPopoverRows, EachRowRunsItsAction) {
    QStringList ran;
    TrayRowActions actions;
    actions.openApp = [&] { ran << "open"; };
    actions.logOut = [&] { ran << "logOut"; };
    actions.logIn = [&] { ran << "logIn"; };
    actions.quitApp = [&] { ran << "quit"; };
    actions.unlock = [&](const CXSecretBytes& password) {
        // Records the length, so the password typed below appears as "3".
        ran << QString::number(password.size());
    };
    const auto signedIn =
        trayPopoverRows(TrayState::sync(TraySyncState::upToDate()), {true, false}, actions);
    const auto signedOut =
        trayPopoverRows(TrayState::sync(TraySyncState::upToDate()), {false, false}, actions);
    // Visits both lists in display order. Sync and separator rows match neither branch and have no
    // action to run.
    for (const auto* rows : {&signedIn, &signedOut}) {
        for (const auto& row : *rows) {
            if (const auto* text = row.as<TrayBarTextCellDTO>()) {
                text->onClick();
            } else if (const auto* field = row.as<MasterPasswordCellDTO>()) {
                const std::uint8_t typed[] = {'a', 'b', 'c'};
                field->onButtonClick(CXSecretBytes(typed));
            }
        }
    }
    // The password row comes before the text rows, hence "3" first. The second "open" starts the
    // signed-out list, where log in replaces log out.
    EXPECT_EQ(ran, QStringList({"3", "open", "logOut", "quit", "open", "logIn", "quit"}));
}

TEST(TrayPopoverLayout, WideForLongTexts) {
    const TrayState upToDate = TrayState::sync(TraySyncState::upToDate());
    struct Case {
        // Empty stands for no state shown yet.
        std::optional<TrayState> shown;
        TrayAccess access;
        TraySyncState cloudLockers;
        bool wide;
    };
    // Each of the first three cases has a single reason to be wide: pending changes, a locked
    // vault, or a cloud locker failure carrying true. The same failure carrying false stays
    // narrow.
    const Case cases[] = {
        {TrayState::newChangesPending(), {true, true}, TraySyncState::upToDate(), true},
        {upToDate, {true, false}, TraySyncState::upToDate(), true},
        {upToDate, {true, true}, TraySyncState::failed(true), true},
        {upToDate, {true, true}, TraySyncState::failed(false), false},
        {upToDate, {true, true}, TraySyncState::syncing(), false},
        {std::nullopt, {false, false}, TraySyncState::upToDate(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trayPopoverUsesWideLayout(c.shown, c.access, c.cloudLockers), c.wide);
    }
    EXPECT_EQ(trayPopoverContentWidth(true), trayPopoverWideWidth);
    EXPECT_EQ(trayPopoverContentWidth(false), trayPopoverNarrowWidth);
    // The two checks above would also pass if both widths were equal; this one rules that out.
    EXPECT_GT(trayPopoverWideWidth, trayPopoverNarrowWidth);
}

}  // namespace
