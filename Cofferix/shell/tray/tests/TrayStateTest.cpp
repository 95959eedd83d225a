/*
 * Checks how a tray state becomes an image name and a title, and how states compare. The
 * presentation function takes a flag that selects the tray icon's image when false and the
 * popover's when true, while the title stays the same for both. Expected titles are looked up by
 * key in the application's string table, so the tests depend on that table being available.
 */
#include <gtest/gtest.h>

#include "shell/tray/TrayState.h"
#include "uikit/strings/Localization.h"

namespace {

using cofferix::TrayBarTextItem;
using cofferix::TrayState;
using cofferix::TraySyncState;
namespace TrayStateHandler = cofferix::TrayStateHandler;

QString text(const char* key) {
    return uikit::localizedString(QString::fromLatin1(key));
}

TEST(TrayPresentation, EachGroupHasItsImagesAndText) {
    struct Case {
        TraySyncState state;
        const char* trayImage;
        const char* popoverImage;
        const char* titleKey;
    };
    // Both failures look alike although they are unequal as values, and loggedOut borrows the
    // image and text of upToDate.
    const Case cases[] = {
        {TraySyncState::failed(true), "tray_warning_icon", "menu_warning_icon",
         "left_sidebar_sync_problem"},
        {TraySyncState::failed(false), "tray_warning_icon", "menu_warning_icon",
         "left_sidebar_sync_problem"},
        {TraySyncState::syncing(), "tray_syncing_icon", "arrowsSyncingIcon", "left_sidebar_syncing"},
        {TraySyncState::offline(), "tray_offline_icon", "noConnectionIcon", "left_sidebar_offline"},
        {TraySyncState::upToDate(), "tray_up_to_date_icon", "up_to_date_tray_icon",
         "left_sidebar_upToDate"},
        {TraySyncState::loggedOut(), "tray_up_to_date_icon", "up_to_date_tray_icon",
         "left_sidebar_upToDate"},
    };
    for (const Case& c : cases) {
        const auto tray = TrayStateHandler::presentation(c.state, false);
        const auto popover = TrayStateHandler::presentation(c.state, true);
        EXPECT_EQ(tray.imageName, QString::fromLatin1(c.trayImage));
        EXPECT_EQ(popover.imageName, QString::fromLatin1(c.popoverImage));
        EXPECT_EQ(tray.title, text(c.titleKey));
        EXPECT_EQ(popover.title, text(c.titleKey));
        // The title checks above use the same lookup on both sides, so they would still agree if
        // it merely handed the key back. Comparing with the raw key catches that.
        EXPECT_NE(tray.title, QString::fromLatin1(c.titleKey)) << "the application has the text";
        // A sync state wrapped in a tray state reads the same.
        EXPECT_EQ(TrayStateHandler::presentation(TrayState::sync(c.state), false), tray);
    }
}

// Pending changes are a tray state of their own, not a sync state, so the table above cannot hold
// them.
TEST(TrayPresentation, NewChangesPendingHasTheNotificationImages) {
    const TrayState pending = TrayState::newChangesPending();
    EXPECT_EQ(TrayStateHandler::presentation(pending, false).imageName,
              QStringLiteral("tray_new_notifications_icon"));
    EXPECT_EQ(TrayStateHandler::presentation(pending, true).imageName,
              QStringLiteral("menu_notification_icon"));
    EXPECT_EQ(TrayStateHandler::presentation(pending, true).title,
              text("tray_state_new_updates_waiting"));
}

TEST(TrayState, EqualityTellsTheCasesApart) {
    EXPECT_EQ(TrayState::sync(TraySyncState::syncing()), TrayState::sync(TraySyncState::syncing()));
    EXPECT_NE(TrayState::sync(TraySyncState::syncing()), TrayState::sync(TraySyncState::offline()));
    EXPECT_NE(TrayState::sync(TraySyncState::upToDate()), TrayState::newChangesPending());
    // The flag inside a failure takes part in equality. It has to, because the popover's width
    // depends on it even though image and title do not.
    EXPECT_NE(TraySyncState::failed(true), TraySyncState::failed(false));
    // Only the syncing state is expected to answer true here; a failure is not still syncing.
    EXPECT_TRUE(TraySyncState::syncing().isSyncing());
    EXPECT_FALSE(TraySyncState::failed(true).isSyncing());
}

TEST(TrayBarTextItem, TitlesComeFromTheStringTable) {
    EXPECT_EQ(cofferix::trayBarTextItemTitle(TrayBarTextItem::openApp), text("open_main_app_item"));
    EXPECT_EQ(cofferix::trayBarTextItemTitle(TrayBarTextItem::logOut), text("log_out_item"));
    EXPECT_EQ(cofferix::trayBarTextItemTitle(TrayBarTextItem::logIn), text("log_in_item"));
    EXPECT_EQ(cofferix::trayBarTextItemTitle(TrayBarTextItem::quitApp), text("quit_app_item"));
    // The one title compared with literal text, so this line needs the English strings and has to
    // follow any rewording of that entry.
    EXPECT_EQ(cofferix::trayBarTextItemTitle(TrayBarTextItem::openApp),
              QStringLiteral("Open Cofferix"));
}

}  // namespace
