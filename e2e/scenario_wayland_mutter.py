"""The program on native Wayland under mutter (Debian's GNOME compositor),
nested in the run's X server: the same steps as under weston
(scenario_wayland.py). mutter tells no window's title from outside, but its
log (MUTTER_DEBUG=geometry, MUTTER_VERBOSE=1) tells where each window is
and when it goes: windows are told apart by their sizes and by the order
they come in."""

import os
import re
import subprocess

from desktop import Failure
from scenario_wayland import OUTPUT, SOCKET, Compositor, Window, smoke


class Mutter(Compositor):
    name = 'mutter'

    def start(self):
        bus = subprocess.Popen(['dbus-daemon', '--session', '--nofork', '--print-address=1'], env=self.desktop.env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.desktop.processes.append(bus)
        address = bus.stdout.readline().strip()
        if not address:
            raise Failure('no session bus for mutter')
        self.log = os.path.join(self.desktop.artefacts, 'mutter.log')
        # No animations: a window that zooms in would be seen half-way.
        config = os.path.join(self.desktop.tmp, 'mutter-config')
        os.makedirs(os.path.join(config, 'glib-2.0', 'settings'))
        with open(os.path.join(config, 'glib-2.0', 'settings', 'keyfile'), 'w') as keyfile:
            keyfile.write('[org/gnome/desktop/interface]\nenable-animations=false\n')
        environment = dict(self.desktop.env, DBUS_SESSION_BUS_ADDRESS=address, MUTTER_DEBUG='geometry', MUTTER_VERBOSE='1',
                           MUTTER_DEBUG_DUMMY_MODE_SPECS='%dx%d' % OUTPUT, GSETTINGS_BACKEND='keyfile',
                           XDG_CONFIG_HOME=config)
        with open(self.log, 'ab') as log:
            mutter = subprocess.Popen(['mutter', '--nested', '--wayland', '--no-x11', '--sm-disable',
                                       '--wayland-display=' + SOCKET], env=environment, stdout=log, stderr=log)
        self.desktop.processes.append(mutter)
        self.wait_ready()

    CONSTRAINING = re.compile(r'GEOMETRY: Constraining (W\d+) in .* to -?\d+,-?\d+ (\d+)x(\d+)$')
    UNMANAGING = re.compile(r'VERBOSE: Unmanaging (W\d+)$')
    CURRENT = re.compile(r'GEOMETRY: info->current is (-?\d+),(-?\d+) \+(\d+),(\d+) after ')

    TRANSIENT = re.compile(r'STACK: Constraining (W\d+) above (W\d+) due to transiency$')

    def titled(self):
        return False

    def parents(self):
        with open(self.log, encoding='utf-8', errors='replace') as log:
            return dict(found.groups() for found in map(self.TRANSIENT.search, log) if found)

    def windows(self):
        """Every window mutter has placed and not let go of yet, in the
        order they came: at the
        place its last constraint pass gave it, with the size the program
        asked for. (The toolkit gives a framed window of fixed size its
        size without the frame it draws as its smallest and largest size:
        mutter then counts the window that much smaller than it is drawn.)"""
        places = {}
        window = size = None
        with open(self.log, encoding='utf-8', errors='replace') as log:
            for line in log:
                constraining = self.CONSTRAINING.search(line)
                if constraining:
                    window = constraining.group(1)
                    size = int(constraining.group(2)), int(constraining.group(3))
                    continue
                current = self.CURRENT.search(line)
                if current and window:
                    places[window] = (int(current.group(1)), int(current.group(2))) + size
                    continue
                gone = self.UNMANAGING.search(line)
                if gone:
                    places.pop(gone.group(1), None)
                    window = None if window == gone.group(1) else window
        return [Window(key, None, *places[key]) for key in sorted(places, key=lambda k: int(k[1:]))]


def run(desktop):
    mutter = Mutter(desktop)
    mutter.start()
    smoke(desktop, mutter, drag=True)
