#!/usr/bin/python3
"""A new person's first starts: the sign-in through the browser and the identity's creation, a
second start unlocked with the master password, and a wrong password's alert.

The walks share one account and one home, each after the one before; a walk stops at its first
failed step, the next walks still run, and the run fails naming every walk and step that failed.
"""

import re
import sys

import walk

MASTER_PASSWORD = "correct horse battery"
LOCKER_LIST_ITEM = "Personal"  # the locker every new identity gets


def quit_program(w, program, from_menu=False):
    # Quit ends the program, every locker unmounted first, from its key or the menu alike.
    with w.step("quit from the menu" if from_menu else "quit"):
        if from_menu:
            walk.click(program.wait("menu item", "Cofferix"))
            walk.click(program.wait("menu item", "Quit Cofferix"))
        else:
            walk.press("<Control>q")
        status = program.wait_end()
        if status != 0:
            raise walk.StepFailed(f"the program ended with status {status}")
        mounts = walk.mounts_under(walk.RUN)
        if mounts:
            raise walk.StepFailed(f"lockers still mounted after the program ended: {mounts}")


def unlock_screen(w, program):
    with w.step("the unlock screen"):
        program.wait("label", "Unlock Cofferix")
        return program.wait("password text", "Master password")


def create_identity(w):
    quit_program(w, signed_in_with_new_identity(w))


def signed_in_with_new_identity(w):
    """The first start, signed in with a new identity: the unlocked main window."""
    program = w.start("first")
    with w.step("the signed-out window"):
        log_in = program.wait("push button", "Log in")
    with w.step("log in through the browser"):
        walk.click(log_in)
        program.wait("label", "Create your master password")
        field = program.wait("password text", "Master password")
    with w.step("a too-short password says so"):
        walk.type_into(field, "abc")
        program.wait("label", "Too short: use at least 6 characters")
    with w.step("type the master password"):
        walk.replace_text(field, MASTER_PASSWORD)
        program.wait_gone("label", "Too short: use at least 6 characters")
    with w.step("continue to its confirmation"):
        walk.click(program.wait("push button", "Continue"))
        field = program.wait("password text", "Type it once more")
    with w.step("another password says it is not the same"):
        walk.type_into(field, MASTER_PASSWORD + "!")
        program.wait("label", "This is not the same password")
    with w.step("type the master password again"):
        walk.replace_text(field, MASTER_PASSWORD)
        program.wait_gone("label", "This is not the same password")
    with w.step("confirm it"):
        walk.click(program.wait("push button", "Confirm"))
        program.wait("label", "Your recovery key")
        key = program.wait("label", re.compile(r"^([A-Z0-9]{5} ){4}[A-Z0-9]{5}$"))
        w.note(f"recovery key shown: {key.name}")
    with w.step("tick that the key is kept safe"):
        walk.click(program.wait("check box", "I have put my recovery key in a safe place"))
    with w.step("tick that losing it can lock me out"):
        walk.click(program.wait("check box",
                                "I understand that losing it can lock me out of my lockers"))
    with w.step("continue to the unlocked main window"):
        walk.click(program.wait("push button", "Continue"))
        program.wait_gone("label", "Your recovery key")
        program.wait("list item", LOCKER_LIST_ITEM)
        # The new identity's key unlocked the program: no master password is asked for. The
        # list fills after the window's content is chosen, unlock screen or not.
        program.wait("push button", "Lock")
        if program.find("label", "Unlock Cofferix") is not None:
            raise walk.StepFailed("the unlock screen is shown over the main window")
    return program


def unlock_on_the_next_start(w):
    program = w.start("second")
    field = unlock_screen(w, program)
    with w.step("type the master password"):
        walk.type_into(field, MASTER_PASSWORD)
    with w.step("unlock"):
        walk.click(program.wait("push button", "Unlock"))
        program.wait_gone("label", "Unlock Cofferix")
    with w.step("the locker list"):
        program.wait("list item", LOCKER_LIST_ITEM)
        program.wait("push button", "New Locker…")
        w.wait_for(lambda: walk.mounts_under(walk.RUN), "a locker mounted")
        w.note(f"mounted: {', '.join(walk.mounts_under(walk.RUN))}")
    quit_program(w, program, from_menu=True)


def wrong_password_alert(w):
    program = w.start("third")
    field = unlock_screen(w, program)
    with w.step("type a wrong password and press Return"):
        walk.type_into(field, MASTER_PASSWORD + " not")
        walk.press("Return")
    with w.step("the wrong-password alert"):
        alert = program.wait("dialog", re.compile(""))
        program.wait("label", "Master password is incorrect", within=alert)
        program.wait("label", "Check what you typed and try again.", within=alert)
        program.wait("push button", "Try again", within=alert)
        program.wait("push button", "Forgot password?", within=alert)
    with w.step("Return tries again"):
        walk.press("Return")
        w.wait_for(lambda: program.find("dialog", re.compile("")) is None, "the alert to close")
        program.wait("password text", "Master password")
    quit_program(w, program)


WALKS = [
    ("sign in and create the identity", create_identity),
    ("unlock on the next start", unlock_on_the_next_start),
    ("a wrong password shows the alert", wrong_password_alert),
]


def main(walks=None):
    walks = walks or WALKS
    w = walk.Walk()
    failed = []
    for name, steps in walks:
        print(f"walk: {name}", flush=True)
        try:
            steps(w)
        except walk.StepFailed as failure:
            print(f"walk '{name}': {failure}", file=sys.stderr, flush=True)
            failed.append(f"{name}: {failure}")
        finally:
            w.stop()
    if failed:
        print("failed walks:\n  " + "\n  ".join(failed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
