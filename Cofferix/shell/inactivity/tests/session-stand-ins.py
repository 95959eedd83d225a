#!/usr/bin/python3
"""Stand-ins for logind (system bus) and the screen savers (session bus) in tests.

  session-stand-ins.py SYSTEM_BUS_ADDRESS

Owns org.freedesktop.login1 on the given bus and org.freedesktop.ScreenSaver and
org.gnome.ScreenSaver on the session bus (DBUS_SESSION_BUS_ADDRESS). Inhibit answers with the
write end of a pipe whose read end it keeps; GetSessionByPID answers with one session object.
The test drives it through com.cofferix.TestControl at /control on the system bus. Prints
"ready" once every name is owned.
"""
import os
import select
import sys

import dbus
import dbus.lowlevel
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

MANAGER = "org.freedesktop.login1.Manager"
SESSION = "org.freedesktop.login1.Session"
CONTROL = "com.cofferix.TestControl"
SESSION_PATH = "/org/freedesktop/login1/session/_31"
# The delay inhibitors Cofferix may take.
INHIBITORS = {("sleep", "Cofferix", "Lock lockers before sleep", "delay"),
              ("shutdown", "Cofferix", "Unmount lockers before shutdown", "delay")}


class Logind(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/login1")
        self.inhibitors = []
        self.inhibit_calls = 0

    @dbus.service.method(MANAGER, in_signature="ssss", out_signature="h")
    def Inhibit(self, what, who, why, mode):
        if (what, who, why, mode) not in INHIBITORS:
            raise dbus.exceptions.DBusException("unexpected inhibitor", name="org.freedesktop.DBus.Error.InvalidArgs")
        self.inhibit_calls += 1
        read_end, write_end = os.pipe()
        self.inhibitors.append(read_end)
        answer = dbus.types.UnixFd(write_end)
        os.close(write_end)
        return answer

    @dbus.service.method(MANAGER, in_signature="u", out_signature="o")
    def GetSessionByPID(self, pid):
        return dbus.ObjectPath(SESSION_PATH)

    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForSleep(self, start):
        pass

    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForShutdown(self, start):
        pass


class Session(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, SESSION_PATH)

    @dbus.service.signal(SESSION, signature="")
    def Lock(self):
        pass


class ScreenSaver(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)


def raw_signal(connection, path, interface, member, value, signature):
    message = dbus.lowlevel.SignalMessage(path, interface, member)
    message.append(value, signature=signature)
    connection.send_message(message)
    connection.flush()


class Control(dbus.service.Object):
    def __init__(self, bus, system_address, session_bus, logind, session):
        super().__init__(bus, "/control")
        self.bus = bus
        self.session_bus = session_bus
        self.logind = logind
        self.session = session
        # A second connection that owns none of the names.
        self.impostor = dbus.bus.BusConnection(system_address)

    @dbus.service.method(CONTROL, in_signature="b")
    def EmitPrepareForSleep(self, start):
        self.logind.PrepareForSleep(start)

    @dbus.service.method(CONTROL, in_signature="b")
    def EmitPrepareForShutdown(self, start):
        self.logind.PrepareForShutdown(start)

    @dbus.service.method(CONTROL, in_signature="")
    def EmitSessionLock(self):
        self.session.Lock()

    @dbus.service.method(CONTROL, in_signature="b")
    def EmitPrepareForSleepFromImpostor(self, start):
        raw_signal(self.impostor, "/org/freedesktop/login1", MANAGER, "PrepareForSleep", start, "b")

    @dbus.service.method(CONTROL, in_signature="s")
    def EmitPrepareForSleepWithText(self, text):
        raw_signal(self.bus, "/org/freedesktop/login1", MANAGER, "PrepareForSleep", text, "s")

    @dbus.service.method(CONTROL, in_signature="ssb")
    def EmitActiveChanged(self, path, interface, active):
        raw_signal(self.session_bus, path, interface, "ActiveChanged", active, "b")

    @dbus.service.method(CONTROL, in_signature="", out_signature="i")
    def InhibitCalls(self):
        return self.logind.inhibit_calls

    @dbus.service.method(CONTROL, in_signature="", out_signature="i")
    def OpenInhibitors(self):
        still_open = []
        for fd in self.logind.inhibitors:
            readable, _, _ = select.select([fd], [], [], 0)
            if readable and os.read(fd, 1) == b"":
                os.close(fd)
            else:
                still_open.append(fd)
        self.logind.inhibitors = still_open
        return len(still_open)


def main():
    DBusGMainLoop(set_as_default=True)
    system_address = sys.argv[1]
    system = dbus.bus.BusConnection(system_address)
    session_bus = dbus.SessionBus()
    names = [dbus.service.BusName("org.freedesktop.login1", system),
             dbus.service.BusName("org.freedesktop.ScreenSaver", session_bus),
             dbus.service.BusName("org.gnome.ScreenSaver", session_bus)]
    logind = Logind(system)
    session = Session(system)
    savers = [ScreenSaver(session_bus, "/org/freedesktop/ScreenSaver"),
              ScreenSaver(session_bus, "/org/gnome/ScreenSaver")]
    control = Control(system, system_address, session_bus, logind, session)
    print("ready", flush=True)
    loop = GLib.MainLoop()
    # Ends with the test: its standard input closes.
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_HUP | GLib.IO_IN, lambda *_: loop.quit())
    loop.run()
    del names, savers, control


if __name__ == "__main__":
    main()
