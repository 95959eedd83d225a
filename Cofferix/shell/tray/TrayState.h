#pragma once

#include <QString>

namespace cofferix {

// What the tray needs of the aggregate sync state of the cloud lockers: the presentation group,
// and the two facts the popover's layout asks about. The sync state's own type maps onto it.
struct TraySyncState {
    enum class Group { problem, syncing, offline, upToDate };

    Group group = Group::upToDate;
    // A failure without file results: the combined state when any cloud locker failed or is
    // read-only.
    bool failedWithEmptyList = false;

    static TraySyncState upToDate() { return {}; }
    static TraySyncState syncing() { return {Group::syncing, false}; }
    static TraySyncState offline() { return {Group::offline, false}; }
    static TraySyncState loggedOut() { return {}; }
    static TraySyncState failed(bool withEmptyList) { return {Group::problem, withEmptyList}; }

    bool isSyncing() const { return group == Group::syncing; }
    friend bool operator==(const TraySyncState&, const TraySyncState&) = default;
};

// The state the tray shows: a sync state, or new updates waiting for an unlock.
class TrayState {
public:
    static TrayState sync(TraySyncState state) { return TrayState(false, state); }
    static TrayState newChangesPending() { return TrayState(true, {}); }

    bool isNewChangesPending() const { return m_newChangesPending; }
    // Meaningful only for a sync state.
    const TraySyncState& syncState() const { return m_syncState; }
    friend bool operator==(const TrayState&, const TrayState&) = default;

private:
    TrayState(bool newChangesPending, TraySyncState state)
        : m_newChangesPending(newChangesPending), m_syncState(state) {}

    bool m_newChangesPending;
    TraySyncState m_syncState;
};

struct TrayPresentation {
    QString imageName;
    QString title;  // localised
    friend bool operator==(const TrayPresentation&, const TrayPresentation&) = default;
};

namespace TrayStateHandler {

// The image and text of a sync state: the tray images for the status item, the popover images
// for the popover's sync row.
TrayPresentation presentation(const TraySyncState& state, bool forPopover);
// The tray state as a whole; new changes pending has its own notification image.
TrayPresentation presentation(const TrayState& state, bool forPopover);

}  // namespace TrayStateHandler

// The kind of a popover text row, in display-independent order.
enum class TrayBarTextItem { openApp, logOut, logIn, quitApp };

QString trayBarTextItemTitle(TrayBarTextItem item);

}  // namespace cofferix
