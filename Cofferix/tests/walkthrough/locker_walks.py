#!/usr/bin/python3
"""A person's own lockers: a local one made through "New Locker…" and written to, and a cloud one;
locked, listed once beside the first lockers on the next start and the local one opened there
with its file, and locked by closing the window while the program stays in the tray.

The walks share one account and one home, each after the one before (their own, not the identity
walks'); a walk stops at its first failed step and the run fails naming every one that failed.
"""

import os
import sys

import identity_walks
import walk

LOCKER_NAME = "Walk notes"
CLOUD_LOCKER_NAME = "Walk cloud"
# The first lockers every new identity gets: an empty cloud one and a local one of welcome files.
FIRST_LOCKERS = [identity_walks.LOCKER_LIST_ITEM, "Intro"]
FILE_NAME = "letter.txt"
FILE_TEXT = "kept across starts\n"


def list_items(program):
    return [node.name for node in program.app.findChildren(
        lambda node: node.roleName == "list item" and node.showing)]


def create_locker(w, program, kind, name):
    """Makes a locker of the kind ("Local" or "Cloud") through "New Locker…"; it is listed."""
    kind_name = kind.lower()
    with w.step(f"open the create-locker panel for a {kind_name} locker"):
        walk.click(program.wait("push button", "New Locker…"))
        field = program.wait("text", "Name")
    with w.step(f"choose a {kind_name} locker"):
        walk.click(program.wait("push button", kind))
    with w.step(f"type the {kind_name} locker's name"):
        walk.type_into(field, name)
    with w.step(f"create the {kind_name} locker"):
        walk.click(program.wait("push button", "Create"))
        program.wait("list item", name)


def create_write_and_lock(w):
    program = identity_walks.signed_in_with_new_identity(w)
    before = set(w.wait_for(lambda: walk.mounts_under(walk.RUN), "the first locker mounted"))
    create_locker(w, program, "Local", LOCKER_NAME)
    with w.step("the new locker mounted"):
        new = w.wait_for(lambda: sorted(set(walk.mounts_under(walk.RUN)) - before),
                         "the new locker mounted")
        w.note(f"mounted: {', '.join(new)}")
    with w.step("write a file into its mount"):
        if len(new) != 1:
            raise walk.StepFailed(f"more than one new mount: {new}")
        with open(os.path.join(new[0], FILE_NAME), "w") as f:
            f.write(FILE_TEXT)
    create_locker(w, program, "Cloud", CLOUD_LOCKER_NAME)
    with w.step("lock"):
        walk.click(program.wait("push button", "Lock"))
        w.wait_for(lambda: not walk.mounts_under(walk.RUN), "no locker mounted")
        program.wait("password text", "Master password")
    identity_walks.quit_program(w, program)


def unlock_finds_the_file(w):
    program = w.start("second")
    field = identity_walks.unlock_screen(w, program)
    with w.step("type the master password"):
        walk.type_into(field, identity_walks.MASTER_PASSWORD)
    with w.step("unlock"):
        walk.click(program.wait("push button", "Unlock"))
        program.wait_gone("label", "Unlock Cofferix")
    with w.step("every locker listed once"):
        mine = [LOCKER_NAME, CLOUD_LOCKER_NAME]
        for name in FIRST_LOCKERS + mine:
            program.wait("list item", name)
        listed = sorted(list_items(program))
        expected = sorted(FIRST_LOCKERS + mine)
        if listed != expected:
            raise walk.StepFailed(f"the list shows {listed}, not {expected}")
    with w.step("open the locker"):
        # Only the locker the window presents is mounted: choosing it in the list mounts it.
        walk.click(program.wait("list item", LOCKER_NAME))
    with w.step("the file in the locker's mount"):
        def file_in_a_mount():
            for mount in walk.mounts_under(walk.RUN):
                path = os.path.join(mount, FILE_NAME)
                if os.path.exists(path):
                    return path
            return None
        path = w.wait_for(file_in_a_mount, f"{FILE_NAME} in a mounted locker")
        with open(path) as f:
            text = f.read()
        if text != FILE_TEXT:
            raise walk.StepFailed(f"{path} holds {text!r}, not {FILE_TEXT!r}")
    with w.step("close the window"):
        walk.close_window()
        w.wait_for(lambda: not walk.mounts_under(walk.RUN), "no locker mounted")
        w.wait_for(lambda: not walk.window_shown(), "the window to close")
        if program.process.poll() is not None:
            raise walk.StepFailed(
                f"the program ended with status {program.process.returncode}")
    with w.step("end the program in the tray"):
        program.stop()
        if program.process.returncode != 0:
            raise walk.StepFailed(
                f"the program ended with status {program.process.returncode}")


WALKS = [
    ("create a local and a cloud locker, write to the local one and lock", create_write_and_lock),
    ("unlock on the next start, then close the window", unlock_finds_the_file),
]


if __name__ == "__main__":
    sys.exit(identity_walks.main(WALKS))
