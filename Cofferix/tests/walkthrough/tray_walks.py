#!/usr/bin/python3
"""The menu-bar item's popover tells how the cloud lockers sync: unlocked with a cloud locker
mounted, its first row reads the tray state's title.

Runs on a desktop with a tray host (shell/tray/tests/with-tray-desktop), whose stand-in watcher
clicks the program's item over the session bus as the panel would.
"""

import os
import subprocess
import sys

import identity_walks
import walk

from gi.repository import GLib  # noqa: E402  (after walk, which sets up the accessibility bus)
import pyatspi  # noqa: E402

UP_TO_DATE = "Up to date"
# Every title the popover's sync row can have.
TITLES = {UP_TO_DATE, "Syncing", "Offline", "Sync problem", "New updates waiting"}


def click_tray_item():
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.kde.StatusNotifierWatcher",
                    "--object-path", "/control", "--method", "com.cofferix.TestControl.Activate",
                    "10", "10"], check=True, timeout=30, stdout=subprocess.DEVNULL)


class SyncRowNames:
    """The names the popover's sync row takes, as the accessibility bus announces them. The
    popover is a pop-up window, which the application's tree leaves out (as it does menus), so
    the row is heard of by its name changes rather than found."""

    def __init__(self):
        self.names = []
        pyatspi.Registry.registerEventListener(self._heard,
                                               "object:property-change:accessible-name")

    def _heard(self, event):
        try:
            name = event.source.name
            # The row itself, not its title label (which reads the same).
            if name in TITLES and event.source.getRoleName() != "label":
                self.names.append(name)
        except Exception:  # gone meanwhile
            pass

    def heard(self):
        """Every name so far, after the events that have come in."""
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        return self.names

    def last(self):
        return self.heard()[-1] if self.heard() else None

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._heard,
                                                 "object:property-change:accessible-name")


def wait_for_title(w, row, title):
    w.wait_for(lambda: row.last() == title, f"the popover's sync row to read {title!r}")


def tray_shows_sync_state(w):
    program = identity_walks.signed_in_with_new_identity(w)
    before = set(w.wait_for(lambda: walk.mounts_under(walk.RUN), "the first locker mounted"))
    with w.step("open the cloud locker"):
        # Only the locker the window presents is mounted: choosing it in the list mounts it.
        walk.click(program.wait("list item", identity_walks.LOCKER_LIST_ITEM))
    with w.step("the cloud locker mounted"):
        mounts = w.wait_for(lambda: sorted(set(walk.mounts_under(walk.RUN)) - before),
                            f"the locker {identity_walks.LOCKER_LIST_ITEM} mounted")
        w.note(f"mounted: {', '.join(mounts)}")
    row = SyncRowNames()
    try:
        walk_the_popover(w, row)
    finally:
        row.close()
    identity_walks.quit_program(w, program)


def walk_the_popover(w, row):
    with w.step("open the tray's popover"):
        click_tray_item()
        w.wait_for(row.last, "the popover's sync row")
        w.note(f"the sync row reads {row.last()!r}")
    with w.step("the sync row reads up to date"):
        wait_for_title(w, row, UP_TO_DATE)
    with w.step("close the popover"):
        click_tray_item()


WALKS = [
    ("the tray shows the sync state", tray_shows_sync_state),
]


if __name__ == "__main__":
    sys.exit(identity_walks.main(WALKS))
