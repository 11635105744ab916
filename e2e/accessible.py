"""Reads what the program's windows show through the accessibility bus
(AT-SPI), the way a screen reader does: every accessible object of the
applications on the bus, with its role, its name (a label's or a cell's
text), whether it is showing, and where it lies on the screen.

    /usr/bin/python3 accessible.py [window-name-prefix]

Prints one JSON object a line: {"window", "depth", "role", "name",
"showing", "extents": [x, y, width, height]} for every object of the
top-level windows whose names start with the prefix (all when none is
given), but those inside an object that is not showing. Run with DBUS_SESSION_BUS_ADDRESS set to the session bus on which
the accessibility bus launcher runs; Qt joins that bus when
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 is set for the program. Needs Debian's
python3-gi (Gio), hence /usr/bin/python3.
"""

import json
import sys

from gi.repository import Gio, GLib

ACCESSIBLE = 'org.a11y.atspi.Accessible'
COMPONENT = 'org.a11y.atspi.Component'
REGISTRY = ('org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root')
STATE_SHOWING = 25
SCREEN_COORDINATES = 0
TIMEOUT_MS = 5000


def accessibility_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync('org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus', 'GetAddress', None,
                                GLib.VariantType.new('(s)'), Gio.DBusCallFlags.NONE, TIMEOUT_MS, None).unpack()[0]
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def call(bus, where, interface, method, arguments=None):
    name, path = where
    return bus.call_sync(name, path, interface, method, arguments, None, Gio.DBusCallFlags.NONE, TIMEOUT_MS,
                         None).unpack()


def children(bus, where):
    return [tuple(child) for child in call(bus, where, ACCESSIBLE, 'GetChildren')[0]]


def describe(bus, where):
    name = call(bus, where, 'org.freedesktop.DBus.Properties', 'Get',
                GLib.Variant('(ss)', (ACCESSIBLE, 'Name')))[0]
    role = call(bus, where, ACCESSIBLE, 'GetRoleName')[0]
    states = call(bus, where, ACCESSIBLE, 'GetState')[0]
    showing = bool(states[STATE_SHOWING // 32] & (1 << (STATE_SHOWING % 32)))
    try:
        extents = list(call(bus, where, COMPONENT, 'GetExtents', GLib.Variant('(u)', (SCREEN_COORDINATES,)))[0])
    except GLib.Error:
        extents = None
    return {'role': role, 'name': name, 'showing': showing, 'extents': extents}


def walk(bus, where, window, depth, out):
    entry = describe(bus, where)
    entry.update(window=window, depth=depth)
    out.write(json.dumps(entry, ensure_ascii=False) + '\n')
    if not entry['showing']:
        return  # nothing inside a hidden object shows (a tab not chosen, its tables)
    for child in children(bus, where):
        walk(bus, child, window, depth + 1, out)


def main():
    prefix = sys.argv[1] if len(sys.argv) > 1 else ''
    bus = accessibility_bus()
    for application in children(bus, REGISTRY):
        try:
            windows = children(bus, application)
        except GLib.Error:
            continue  # an application that left the bus
        for window in windows:
            name = describe(bus, window)['name']
            if name.startswith(prefix):
                walk(bus, window, name, 0, sys.stdout)
    return 0


if __name__ == '__main__':
    sys.exit(main())
