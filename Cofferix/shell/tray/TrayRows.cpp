/*
 * Decides which rows the popover shows and how large it is, from the tray state and the user's
 * access alone. These are free functions without stored state, so the same input gives the same
 * layout, and the controller calls them again whenever something changes.
 */
#include "shell/tray/TrayRows.h"

namespace cofferix {

namespace {

void appendCommonRows(std::vector<uikit::CellPresentable>& rows, bool signedIn,
                      const TrayRowActions& actions) {
    rows.emplace_back(TrayBarTextCellDTO{TrayBarTextItem::openApp, actions.openApp});
    rows.emplace_back(TraySeparatorCellDTO{});
    if (signedIn) {
        rows.emplace_back(TrayBarTextCellDTO{TrayBarTextItem::logOut, actions.logOut});
    } else {
        rows.emplace_back(TrayBarTextCellDTO{TrayBarTextItem::logIn, actions.logIn});
    }
    rows.emplace_back(TrayBarTextCellDTO{TrayBarTextItem::quitApp, actions.quitApp});
}

}  // namespace

std::vector<uikit::CellPresentable> trayPopoverRows(const TrayState& state, TrayAccess access,
                                                    const TrayRowActions& actions) {
    std::vector<uikit::CellPresentable> rows;
    if (access.signedIn) {
        const TrayPresentation shown = TrayStateHandler::presentation(state, true);
        // The pending check comes first, so syncState() is read only for a state without pending
        // changes, and pending changes never animate.
        const bool animated = !state.isNewChangesPending() && state.syncState().isSyncing();
        rows.emplace_back(SyncStateCellDTO{shown.imageName, shown.title, 28, animated});
        if (!access.hasKey) {
            rows.emplace_back(MasterPasswordCellDTO{actions.unlock});
        }
        rows.emplace_back(TraySeparatorCellDTO{});
    }
    appendCommonRows(rows, access.signedIn, actions);
    return rows;
}

// Any one condition is enough: a signed-in user without a key gets 280 even when the lockers are
// up to date. The locker failure counts whether or not the user is signed in.
bool trayPopoverUsesWideLayout(const std::optional<TrayState>& shown, TrayAccess access,
                               const TraySyncState& cloudLockers) {
    if (shown && shown->isNewChangesPending()) {
        return true;
    }
    if (access.signedIn && !access.hasKey) {
        return true;
    }
    return cloudLockers.group == TraySyncState::Group::problem && cloudLockers.failedWithEmptyList;
}

qreal trayPopoverContentWidth(bool wide) {
    return wide ? trayPopoverWideWidth : trayPopoverNarrowWidth;
}

qreal trayPopoverContentHeight(const std::vector<uikit::CellPresentable>& rows) {
    // Signed out, with rows at their default heights, this gives 6 + 6 + 20 + 12 + 20 + 20 = 84.
    // An empty list still yields the margins, 12.
    qreal height = trayPopoverTopMargin + trayPopoverBottomMargin;
    for (const uikit::CellPresentable& row : rows) {
        height += row.height();
    }
    return height;
}

}  // namespace cofferix
