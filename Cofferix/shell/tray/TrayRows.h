#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "cloudsync/state/SyncStateCellDTO.h"
#include "identity/unlock/MasterPasswordCellDTO.h"
#include "shell/tray/TrayState.h"
#include "uikit/lists/CellPresentable.h"

class CXSecretBytes;

namespace cofferix {

struct TraySeparatorCellDTO {
    qreal height = 12;

    qreal rowHeight() const { return height; }
    QString cellIdentifier() const { return QStringLiteral("TraySeparatorCell"); }
};

struct TrayBarTextCellDTO {
    TrayBarTextItem type = TrayBarTextItem::openApp;
    std::function<void()> onClick;
    qreal height = 20;

    qreal rowHeight() const { return height; }
    QString cellIdentifier() const { return QStringLiteral("TrayBarTextCell"); }
};

// What the popover's rows do when chosen.
struct TrayRowActions {
    std::function<void()> openApp;
    std::function<void()> logOut;
    std::function<void()> logIn;
    std::function<void()> quitApp;
    std::function<void(const CXSecretBytes& password)> unlock;
};

// Who is looking: signed in is a session token and a stored user; a key means unlocked.
struct TrayAccess {
    bool signedIn = false;
    bool hasKey = false;
};

// The popover's two widths and its margins above and below the rows.
inline constexpr qreal trayPopoverWideWidth = 280;
inline constexpr qreal trayPopoverNarrowWidth = 220;
inline constexpr qreal trayPopoverTopMargin = 6;
inline constexpr qreal trayPopoverBottomMargin = 6;

// The rows for a tray state. Signed in: sync state, the master password while locked, a
// separator, then the common rows; signed out only the common rows: open, separator, log in or
// out, quit.
std::vector<uikit::CellPresentable> trayPopoverRows(const TrayState& state, TrayAccess access,
                                                    const TrayRowActions& actions);

// The wide layout is for the longer texts: new changes pending, a locked user, and a failure
// that lists no files.
bool trayPopoverUsesWideLayout(const std::optional<TrayState>& shown, TrayAccess access,
                               const TraySyncState& cloudLockers);

qreal trayPopoverContentWidth(bool wide);
qreal trayPopoverContentHeight(const std::vector<uikit::CellPresentable>& rows);

}  // namespace cofferix
