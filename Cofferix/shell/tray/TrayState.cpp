/*
 * Turns a tray state into an image name and a localised text, and a popover row kind into its
 * localised title. The TrayState overload settles whether new updates are waiting and otherwise
 * passes the sync state on to the other overload. Nothing is stored between calls.
 */
#include "shell/tray/TrayState.h"

#include "uikit/strings/Localization.h"

namespace cofferix {

namespace TrayStateHandler {

TrayPresentation presentation(const TraySyncState& state, bool forPopover) {
    // The group fixes the text, and forPopover chooses only between the two images: an offline
    // state gives tray_offline_icon or noConnectionIcon with the same title.
    const auto make = [forPopover](const char* trayImage, const char* popoverImage,
                                   const char* titleKey) {
        return TrayPresentation{QString::fromLatin1(forPopover ? popoverImage : trayImage),
                                uikit::localizedString(QString::fromLatin1(titleKey))};
    };
    switch (state.group) {
    case TraySyncState::Group::problem:
        return make("tray_warning_icon", "menu_warning_icon", "left_sidebar_sync_problem");
    case TraySyncState::Group::syncing:
        return make("tray_syncing_icon", "arrowsSyncingIcon", "left_sidebar_syncing");
    case TraySyncState::Group::offline:
        return make("tray_offline_icon", "noConnectionIcon", "left_sidebar_offline");
    // upToDate leaves the switch and shares the return below it, so the function still ends in a
    // value if group holds none of the enumerators.
    case TraySyncState::Group::upToDate:
        break;
    }
    return make("tray_up_to_date_icon", "up_to_date_tray_icon", "left_sidebar_upToDate");
}

TrayPresentation presentation(const TrayState& state, bool forPopover) {
    // This test comes first because a pending state carries a default sync state, which would read
    // as up to date.
    if (!state.isNewChangesPending()) {
        return presentation(state.syncState(), forPopover);
    }
    return {forPopover ? QStringLiteral("menu_notification_icon")
                       : QStringLiteral("tray_new_notifications_icon"),
            uikit::localizedString(QStringLiteral("tray_state_new_updates_waiting"))};
}

}  // namespace TrayStateHandler

QString trayBarTextItemTitle(TrayBarTextItem item) {
    switch (item) {
    case TrayBarTextItem::openApp:
        return uikit::localizedString(QStringLiteral("open_main_app_item"));
    case TrayBarTextItem::logOut:
        return uikit::localizedString(QStringLiteral("log_out_item"));
    case TrayBarTextItem::logIn:
        return uikit::localizedString(QStringLiteral("log_in_item"));
    case TrayBarTextItem::quitApp:
        break;
    }
    return uikit::localizedString(QStringLiteral("quit_app_item"));
}

}  // namespace cofferix
