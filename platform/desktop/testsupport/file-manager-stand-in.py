#!/usr/bin/python3
"""A stand-in for the desktop's file manager in tests.

  file-manager-stand-in.py BUS_ADDRESS [fail|stall]

Owns org.freedesktop.FileManager1 on the given bus and prints "<Method> <uri> ..." for every
ShowItems and ShowFolders call; with "fail" it answers each call with an error, with "stall" it
never answers. Prints "ready" once the name is owned; ends when its standard input closes.
"""
import sys

import dbus
import dbus.bus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.FileManager1"


class FileManager(dbus.service.Object):
    def __init__(self, bus, mode):
        super().__init__(bus, "/org/freedesktop/FileManager1")
        self.mode = mode
        self.unanswered = []

    def answer(self, method, uris, reply, error):
        print(method + " " + " ".join(str(uri) for uri in uris), flush=True)
        if self.mode == "fail":
            error(dbus.exceptions.DBusException("no window", name="org.freedesktop.DBus.Error.Failed"))
        elif self.mode == "stall":
            self.unanswered.append(reply)
        else:
            reply()

    @dbus.service.method(NAME, in_signature="ass", async_callbacks=("reply", "error"))
    def ShowItems(self, uris, startup_id, reply, error):
        self.answer("ShowItems", uris, reply, error)

    @dbus.service.method(NAME, in_signature="ass", async_callbacks=("reply", "error"))
    def ShowFolders(self, uris, startup_id, reply, error):
        self.answer("ShowFolders", uris, reply, error)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    manager = FileManager(bus, sys.argv[2] if len(sys.argv) > 2 else "")
    name = dbus.service.BusName(NAME, bus)
    print("ready", flush=True)
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_HUP | GLib.IO_IN, lambda *_: loop.quit())
    loop.run()
    del name, manager


if __name__ == "__main__":
    main()
