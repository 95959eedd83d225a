#!/usr/bin/python3
"""A stand-in for the desktop's file manager in tests.

  file-manager-stand-in.py BUS_ADDRESS [fail]

Owns org.freedesktop.FileManager1 on the given bus and prints "ShowItems <uri> ..." for every
ShowItems call; with "fail" it answers each call with an error instead. Prints "ready" once the
name is owned; ends when its standard input closes.
"""
import sys

import dbus
import dbus.bus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.FileManager1"


class FileManager(dbus.service.Object):
    def __init__(self, bus, fail):
        super().__init__(bus, "/org/freedesktop/FileManager1")
        self.fail = fail

    @dbus.service.method(NAME, in_signature="ass")
    def ShowItems(self, uris, startup_id):
        print("ShowItems " + " ".join(str(uri) for uri in uris), flush=True)
        if self.fail:
            raise dbus.exceptions.DBusException("no window", name="org.freedesktop.DBus.Error.Failed")


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    manager = FileManager(bus, len(sys.argv) > 2 and sys.argv[2] == "fail")
    name = dbus.service.BusName(NAME, bus)
    print("ready", flush=True)
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_HUP | GLib.IO_IN, lambda *_: loop.quit())
    loop.run()
    del name, manager


if __name__ == "__main__":
    main()
