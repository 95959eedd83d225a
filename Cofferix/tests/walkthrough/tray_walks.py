#!/usr/bin/python3
"""The menu-bar item's popover tells how the cloud lockers sync: unlocked with a cloud locker,
its first row reads the tray state's title; a file written into the locker turns it to syncing,
then up to date again.

Runs on a desktop with a tray host (shell/tray/tests/with-tray-desktop), whose stand-in watcher
clicks the program's item over the session bus as the panel would.
"""

import os
import subprocess
import sys

import identity_walks
import walk

UP_TO_DATE = "Up to date"
SYNCING = "Syncing"
# Every title the popover's sync row can have.
TITLES = {UP_TO_DATE, SYNCING, "Offline", "Sync problem", "New updates waiting"}
FILE_NAME = "tray-walk.bin"


def click_tray_item():
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.kde.StatusNotifierWatcher",
                    "--object-path", "/control", "--method", "com.cofferix.TestControl.Activate",
                    "10", "10"], check=True, timeout=30, stdout=subprocess.DEVNULL)


def sync_row_title(program):
    """The accessible name of the popover's sync row (the row itself, not its label)."""
    row = program.app.findChild(
        lambda node: node.showing and node.name in TITLES and node.roleName != "label",
        retry=False, requireResult=False)
    return row.name if row is not None else None


def wait_for_title(w, program, title):
    w.wait_for(lambda: sync_row_title(program) == title,
               f"the popover's sync row to read {title!r}")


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
    with w.step("open the tray's popover"):
        click_tray_item()
        w.wait_for(lambda: sync_row_title(program), "the popover's sync row")
        w.note(f"the sync row reads {sync_row_title(program)!r}")
    with w.step("the sync row reads up to date"):
        wait_for_title(w, program, UP_TO_DATE)
    with w.step("write a file into the cloud locker"):
        with open(os.path.join(mounts[0], FILE_NAME), "wb") as f:
            # Large enough that its upload is seen on the way.
            f.write(os.urandom(24 * 1024 * 1024))
    with w.step("the sync row reads syncing"):
        wait_for_title(w, program, SYNCING)
    with w.step("the sync row reads up to date again"):
        wait_for_title(w, program, UP_TO_DATE)
    with w.step("close the popover"):
        click_tray_item()
        w.wait_for(lambda: sync_row_title(program) is None, "the popover to close")
    identity_walks.quit_program(w, program)


WALKS = [
    ("the tray shows the sync state", tray_shows_sync_state),
]


if __name__ == "__main__":
    sys.exit(identity_walks.main(WALKS))
