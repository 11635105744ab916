"""The notification-area icon on a StatusNotifierItem host (the kind KDE
Plasma, GNOME with the AppIndicator extension, Xfce and LXQt provide): its
tip text is there, its menu hides the window, and the single activation a
left click sends brings the window back."""

import os
import select
import subprocess
import time

from desktop import Failure
from windows import MAIN_PREFIX, quit_program, start_and_log_in

ITEM_PATH = '/StatusNotifierItem'
ITEM_INTERFACE = 'org.kde.StatusNotifierItem'


def session_bus(desktop):
    bus = subprocess.Popen(['dbus-daemon', '--session', '--nofork', '--nopidfile', '--print-address=1'],
                           stdout=subprocess.PIPE, text=True, env=desktop.env)
    desktop.processes.append(bus)
    address = bus.stdout.readline().strip()
    if not address:
        raise Failure('no session bus')
    desktop.env['DBUS_SESSION_BUS_ADDRESS'] = address


def line_within(process, seconds, what):
    ready, _, _ = select.select([process.stdout], [], [], seconds)
    if not ready:
        raise Failure('timed out after %g s waiting for %s' % (seconds, what))
    return process.stdout.readline().strip()


def call(desktop, item, method, *arguments, wait=True):
    command = ['gdbus', 'call', '--session', '--dest', item, '--object-path', ITEM_PATH,
               '--method', method] + [str(a) for a in arguments]
    if not wait:
        process = subprocess.Popen(command, env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        desktop.processes.append(process)
        return ''
    return subprocess.run(command, env=desktop.env, capture_output=True, text=True, timeout=10).stdout


def run(desktop):
    subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'make', desktop.folder, '3'], check=True)
    session_bus(desktop)
    host = subprocess.Popen([os.path.join(desktop.tools_dir, 'e2e_tray_host')], env=desktop.env,
                            stdout=subprocess.PIPE, text=True)
    desktop.processes.append(host)
    if line_within(host, 10, 'the tray host') != 'ready':
        raise Failure('the tray host did not start')

    program, main = start_and_log_in(desktop)
    item = line_within(host, 10, 'the program to register its icon')

    tip = call(desktop, item, 'org.freedesktop.DBus.Properties.Get', ITEM_INTERFACE, 'ToolTip')
    if '青松日志助手' not in tip:
        raise Failure('the icon has no tip text: %r' % tip)

    # The menu, as the host asks for it with a right click: "隐藏".
    call(desktop, item, ITEM_INTERFACE + '.ContextMenu', 500, 400, wait=False)
    time.sleep(1.0)
    desktop.shot('tray-menu')
    desktop.key('Down', 'Return')
    desktop.wait_gone(main)

    # A left click arrives as the one activation: the window comes back.
    call(desktop, item, ITEM_INTERFACE + '.Activate', 0, 0)
    main = desktop.wait_window(MAIN_PREFIX, exact=False)
    desktop.shot('shown-again')
    quit_program(desktop, program, main)
