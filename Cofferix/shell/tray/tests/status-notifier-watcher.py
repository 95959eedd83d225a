#!/usr/bin/python3
"""A tray host stand-in for tests: owns the StatusNotifierWatcher name, says a host is there,
records the items that register, and lets the test read an item's tooltip and click it.
Prints "ready" once the name is owned; ends when its standard input closes."""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
PROPERTIES = "org.freedesktop.DBus.Properties"
# Clients read the properties through an introspected proxy, so they must be described.
WATCHER_XML = """<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/></method>
    <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg type="s" direction="out"/></method>
  </interface>
</node>
"""


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.bus = bus
        self.items = []

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        path = "/StatusNotifierItem"
        if service.startswith("/"):
            service, path = sender, service
        self.items.append((str(service), path))
        self.StatusNotifierItemRegistered(service + path)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, item):
        pass

    def _properties(self):
        return {
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
            "RegisteredStatusNotifierItems": dbus.Array(
                [s + p for s, p in self.items], signature="s"),
        }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self._properties()[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self._properties()

    @dbus.service.method("org.freedesktop.DBus.Introspectable", out_signature="s")
    def Introspect(self):
        return WATCHER_XML


class Control(dbus.service.Object):
    def __init__(self, bus, watcher):
        super().__init__(bus, "/control")
        self.bus = bus
        self.watcher = watcher

    def _item(self):
        service, path = self.watcher.items[-1]
        return self.bus.get_object(service, path)

    @dbus.service.method("com.cofferix.TestControl", out_signature="i")
    def ItemCount(self):
        return len(self.watcher.items)

    @dbus.service.method("com.cofferix.TestControl", out_signature="s",
                         async_callbacks=("reply", "error"))
    def ToolTip(self, reply, error):
        def done(tip):
            reply(str(tip[2]) + "\n" + str(tip[3]))
        self._item().Get(ITEM, "ToolTip", dbus_interface=PROPERTIES,
                         reply_handler=done, error_handler=error)

    @dbus.service.method("com.cofferix.TestControl", in_signature="ii",
                         async_callbacks=("reply", "error"))
    def Activate(self, x, y, reply, error):
        self._item().Activate(x, y, dbus_interface=ITEM,
                              reply_handler=lambda *_: reply(), error_handler=error)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus)
    Control(bus, watcher)
    name = dbus.service.BusName(WATCHER, bus, do_not_queue=True)
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_HUP | GLib.IO_IN,
                      lambda *_: (loop.quit(), False)[1])
    print("ready", flush=True)
    loop.run()
    del name


if __name__ == "__main__":
    main()
