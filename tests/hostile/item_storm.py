#!/usr/bin/python3
"""Sends COUNT Activate calls to a StatusNotifierItem at once and waits for
their answers; prints how many came back and how long that took (ms)."""
import sys
import time

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


def main():
    service, count = sys.argv[1], int(sys.argv[2])
    DBusGMainLoop(set_as_default=True)
    item = dbus.SessionBus().get_object(service, "/StatusNotifierItem", introspect=False)
    loop = GLib.MainLoop()
    answered = [0, 0]
    start = time.monotonic()

    def done(*_):
        answered[0] += 1
        if sum(answered) == count:
            loop.quit()

    def failed(*_):
        answered[1] += 1
        if sum(answered) == count:
            loop.quit()

    for _ in range(count):
        item.Activate(dbus.Int32(5), dbus.Int32(5), dbus_interface="org.kde.StatusNotifierItem",
                      reply_handler=done, error_handler=failed, timeout=60)
    GLib.timeout_add_seconds(60, loop.quit)
    loop.run()
    print(answered[0], int((time.monotonic() - start) * 1000))


if __name__ == "__main__":
    main()
