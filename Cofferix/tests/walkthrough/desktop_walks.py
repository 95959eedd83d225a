#!/usr/bin/python3
"""What the desktop does with Cofferix: "Convert to locker" in the file manager, through the script
the program's start wrote, turns a folder of the home into a locker; and launch at login, through
the autostart entry, starts the program once by way of its launcher.

The walks share one account and one home, each after the one before (their own); a walk stops at
its first failed step and the run fails naming every one that failed.
"""

import os
import re
import shlex
import signal
import subprocess
import urllib.parse

import identity_walks
import walk

FOLDER_NAME = "Trip notes"
SCRIPT = os.path.join(os.environ.get("XDG_DATA_HOME", ""), "nautilus", "scripts",
                      "Convert to locker")
AUTOSTART_ENTRY = os.path.join(os.environ.get("XDG_CONFIG_HOME", ""), "autostart",
                               "com.cofferix.Cofferix.launcher.desktop")


def programs_running():
    """The process ids of the program Cofferix on this run's session bus."""
    program = os.path.realpath(walk.APP)
    bus = ("DBUS_SESSION_BUS_ADDRESS=" + os.environ["DBUS_SESSION_BUS_ADDRESS"]).encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{entry}/exe") != program:
                continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                if bus in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            continue  # ended meanwhile, or a zombie
    return found


def convert_from_file_manager(w):
    program = identity_walks.signed_in_with_new_identity(w)
    folder = os.path.join(os.environ["HOME"], FOLDER_NAME)
    with w.step("the program's start wrote the file manager's script"):
        w.wait_for(lambda: os.access(SCRIPT, os.X_OK), f"an executable {SCRIPT}")
        with open(SCRIPT) as f:
            marker = f.read().split("\n")[1]
        if marker != "# Cofferix: Convert to locker":
            raise walk.StepFailed(f"the script's second line is {marker!r}")
    with w.step("run Convert to locker on a folder as the file manager does"):
        os.makedirs(folder)
        with open(os.path.join(folder, "plan.txt"), "w") as f:
            f.write("the route\n")
        environment = dict(os.environ)
        environment["NAUTILUS_SCRIPT_SELECTED_URIS"] = (
            "file://" + urllib.parse.quote(folder) + "\n")
        done = subprocess.run([SCRIPT], env=environment, cwd=os.environ["HOME"], timeout=60)
        if done.returncode != 0:
            raise walk.StepFailed(f"the script ended with status {done.returncode}")
    with w.step("the confirmation lists the folder"):
        alert = program.wait("dialog", re.compile(""))
        program.wait("label", "Convert to a locker?", within=alert)
        # The label breaks long paths anywhere: zero-width spaces between their characters.
        asked = ("A new locker will be made beside the first folder, and these folders will be "
                 "copied into it:\n\n" + folder)
        w.wait_for(lambda: alert.findChild(
            lambda node: node.roleName == "label" and node.showing
            and (node.name or "").replace("\u200b", "") == asked,
            retry=False, requireResult=False), f"the label {asked!r}")
    with w.step("convert"):
        walk.click(program.wait("push button", "Convert", within=alert))
        program.wait("list item", FOLDER_NAME)
    identity_walks.quit_program(w, program)


def launch_at_login(w):
    with w.step("the autostart entry starts the launcher"):
        with open(AUTOSTART_ENTRY) as f:
            execs = [line[len("Exec="):] for line in f.read().split("\n")
                     if line.startswith("Exec=")]
        if len(execs) != 1:
            raise walk.StepFailed(f"the entry has {len(execs)} Exec lines")
        command = shlex.split(execs[0])
        launcher = os.path.join(os.path.dirname(walk.APP), "VexoLauncher")
        if command != [launcher]:
            raise walk.StepFailed(f"the entry runs {command}, not {launcher}")
    log = open(os.path.join(walk.RUN, "cofferix-at-login.log"), "w")
    try:
        with w.step("log in: the launcher starts the program and ends"):
            login = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT)
            w.wait_for(walk.window_shown, "the Cofferix window")
            try:
                status = login.wait(15)
            except subprocess.TimeoutExpired:
                raise walk.StepFailed("the launcher did not end within 15 s") from None
            if status != 0:
                raise walk.StepFailed(f"the launcher ended with status {status}")
            running = programs_running()
            if len(running) != 1:
                raise walk.StepFailed(f"programs running: {running}")
        with w.step("run the entry again: the launcher ends and starts nothing"):
            again = subprocess.run(command, stdout=log, stderr=subprocess.STDOUT, timeout=5)
            if again.returncode != 0:
                raise walk.StepFailed(f"the launcher ended with status {again.returncode}")
            if programs_running() != running:
                raise walk.StepFailed(f"programs running: {programs_running()}, "
                                      f"before {running}")
    finally:
        # Not a child of this walk: ended through its signal, as a logout would.
        for pid in programs_running():
            os.kill(pid, signal.SIGTERM)
        w.wait_for(lambda: not programs_running(), "the program to end", 60)
        log.close()


WALKS = [
    ("convert a folder from the file manager", convert_from_file_manager),
    ("launch at login", launch_at_login),
]


if __name__ == "__main__":
    import sys

    sys.exit(identity_walks.main(WALKS))
