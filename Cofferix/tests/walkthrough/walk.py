"""Drives the real Cofferix program as a person does, through what a screen reader sees.

Runs inside Cofferix/tools/app-session (the emulator, the broker, the keyring, the XDG folders,
the desktop entry, the test browser, Xvfb with openbox) and with-accessibility (the
accessibility bus). The program's controls are found on the accessibility bus (AT-SPI) by their
accessible names and roles; clicks and keys go through the registry to the X server (XTest), as
a person's would.
Each step saves the screen to COFFERIX_RUN_DIR/steps/NN-step.png; a failed step also saves the
window's accessibility tree beside its picture and fails with the step's name.
"""

import contextlib
import os
import re
import subprocess
import time

# Runs under with-accessibility, which started the accessibility bus before this loads: the check
# dogtail makes at import reads a desktop setting this session does not have.
from dogtail import config as dogtail_config

dogtail_config.config.checkForA11y = False
dogtail_config.config.logDebugToStdOut = False
dogtail_config.config.logDebugToFile = False
dogtail_config.config.actionDelay = 0.2
dogtail_config.config.typingDelay = 0.02

import gi  # noqa: E402

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402
import pyatspi  # noqa: E402
from dogtail import rawinput, tree  # noqa: E402

APP = os.environ["COFFERIX_APP"]
RUN = os.environ["COFFERIX_RUN_DIR"]
STEPS = os.path.join(RUN, "steps")

# Waits long enough for the slow steps (the key derivation of a master password, the sign-in's
# round trips through the browser); a wait only ends early.
WAIT = 90


class StepFailed(AssertionError):
    pass


class Program:
    """One start of the program, until quit."""

    def __init__(self, walk, start):
        self.walk = walk
        with open(os.path.join(RUN, f"cofferix-{start}.log"), "w") as log:
            self.process = subprocess.Popen([APP], stdout=log, stderr=subprocess.STDOUT)
        try:
            self.app = walk.wait_for(self._find_app, "the program on the accessibility bus")
        except StepFailed as failure:
            shown = window_shown()
            self.save_stacks(start)
            self.stop()
            raise StepFailed(f"{failure} (its window {'shows' if shown else 'never showed'})")

    def save_stacks(self, start):
        """Where each of the program's threads is, beside its log, when gdb is there."""
        if self.process.poll() is not None:
            return
        with open(os.path.join(RUN, f"cofferix-{start}-stacks.txt"), "w") as out:
            with contextlib.suppress(OSError, subprocess.TimeoutExpired):
                subprocess.run(["gdb", "-p", str(self.process.pid), "-batch", "-nx",
                                "-ex", "thread apply all bt"], stdout=out,
                               stderr=subprocess.STDOUT, timeout=120)

    def _find_app(self):
        if self.process.poll() is not None:
            raise StepFailed(f"the program ended with status {self.process.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            child = desktop.getChildAtIndex(i)
            if child is not None and child.name == "Cofferix":
                return tree.root.application("Cofferix")
        return None

    def find(self, role, name, within=None):
        """The first showing control of the role whose accessible name matches (a string: the
        whole name; a pattern: a search), in the program or in the node `within`."""
        def matches(node):
            if node.roleName != role or not node.showing:
                return False
            if isinstance(name, re.Pattern):
                return name.search(node.name or "") is not None
            return node.name == name
        return (within or self.app).findChild(matches, retry=False, requireResult=False)

    def wait(self, role, name, timeout=WAIT, within=None):
        return self.walk.wait_for(lambda: self.find(role, name, within), f"{role} '{name}'",
                                  timeout)

    def wait_gone(self, role, name, timeout=WAIT):
        self.walk.wait_for(lambda: self.find(role, name) is None, f"no {role} '{name}'", timeout)

    def wait_end(self, timeout=60):
        """The program's status once it has ended by itself; a failed step when it does not."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise StepFailed(f"the program did not end within {timeout} s") from None

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Walk:
    """The steps of one test; the pictures are numbered across the run."""

    counter = 0

    def __init__(self):
        os.makedirs(STEPS, exist_ok=True)
        self.program = None

    def wait_for(self, probe, what, timeout=WAIT):
        deadline = time.monotonic() + timeout
        while True:
            try:
                found = probe()
            except StepFailed:
                raise
            except Exception:  # the tree changes while it is read
                found = None
            if found:
                return found
            if time.monotonic() > deadline:
                raise StepFailed(f"waited {timeout} s for {what}")
            time.sleep(0.25)

    def shot(self, name):
        Walk.counter += 1
        slug = re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-")
        path = os.path.join(STEPS, f"{Walk.counter:02d}-{slug}.png")
        root = Gdk.get_default_root_window()
        _, _, width, height = root.get_geometry()
        Gdk.pixbuf_get_from_window(root, 0, 0, width, height).savev(path, "png", [], [])
        return path

    @contextlib.contextmanager
    def step(self, name):
        print(f"  step: {name}", flush=True)
        try:
            yield
            # The window repaints after the last input; the picture shows what that changed.
            time.sleep(0.3)
            self.shot(name)
        except Exception as error:
            path = self.shot(name + " failed")
            if self.program is not None:
                with open(path[:-4] + "-tree.txt", "w") as f:
                    dump(self.program.app, f)
            raise StepFailed(f"step '{name}' failed: {error} (picture {path})") from error

    def note(self, text):
        print(f"  {text}", flush=True)

    def dump_tree(self, name):
        slug = re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-")
        with open(os.path.join(STEPS, f"{Walk.counter:02d}-{slug}-tree.txt"), "w") as f:
            dump(self.program.app, f)

    def stop(self):
        if self.program is not None:
            self.program.stop()
            self.program = None

    def start(self, start):
        with self.step(f"start the program ({start})"):
            self.program = Program(self, start)
        return self.program


# Input goes through the registry, which hands it to the X server (XTest) as a person's.
def click(node):
    node.click()


def type_into(node, text):
    node.click()
    rawinput.typeText(text)


def replace_text(node, text):
    """Types `text` over what the field holds, as a person selecting it all first."""
    node.click()
    rawinput.keyCombo("<Control>a")
    rawinput.typeText(text)


def press(combo):
    """A key or a combination in dogtail's form: "Return", "<Control>q"."""
    rawinput.keyCombo(combo)


def window_shown():
    """Whether a Cofferix window is mapped, as the window manager sees it."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "Cofferix"],
                           capture_output=True, text=True)
    return bool(found.stdout.strip())


def close_window():
    """Closes the program's window as its title bar's close does: openbox's Close (Alt+F4) on the
    focused window."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "Cofferix"],
                           capture_output=True, text=True).stdout.split()
    if not found:
        raise StepFailed("no Cofferix window shows")
    subprocess.run(["xdotool", "windowactivate", "--sync", found[-1]], check=True)
    press("<Alt>F4")


def mounts_under(folder):
    with open("/proc/self/mounts") as f:
        return [line.split()[1] for line in f if line.split()[1].startswith(folder + "/")]


def dump(node, out, depth=0):
    try:
        out.write(f"{'  ' * depth}{node.roleName} '{node.name}'"
                  f"{'' if node.showing else ' (hidden)'}\n")
        for child in node.children:
            dump(child, out, depth + 1)
    except Exception as error:
        out.write(f"{'  ' * depth}<{error}>\n")
