"""The program on a Wayland desktop: weston, nested in the run's X server.

Asked for native Wayland (QT_QPA_PLATFORM=wayland), the program logs in,
connects and ends through the exit question, driven by keys alone (the
compositor places the windows where it likes, so nothing is clicked), and
prints no warning on the way (the effects would print one per step). With
no platform asked for while a Wayland display is there, it runs on the X
server (XWayland on a real desktop): its login window is an X window."""

import os
import subprocess
import time

from desktop import Failure
from windows import LOGIN, LOGIN_SIZE

SOCKET = 'wayland-qs-e2e'
# Quiet lines of the toolkit that have nothing to do with the program.
KNOWN = ('systemTrayWindowChanged',)


def start_weston(desktop):
    config = os.path.join(desktop.tmp, 'weston.ini')
    with open(config, 'w') as ini:
        ini.write('[core]\nidle-time=0\n[input-method]\npath=\n[shell]\npanel-position=none\n')
    log = open(os.path.join(desktop.artefacts, 'weston.log'), 'ab')
    weston = subprocess.Popen(['weston', '--config=' + config, '--backend=x11-backend.so', '--use-pixman',
                               '--socket=' + SOCKET, '--width=1000', '--height=740'],
                              env=desktop.env, stdout=log, stderr=log)
    desktop.processes.append(weston)
    socket = os.path.join(desktop.env['XDG_RUNTIME_DIR'], SOCKET)
    desktop._wait(lambda: os.path.exists(socket), 20, 'the compositor')
    window = desktop._wait(lambda: desktop.xdotool('search', '--onlyvisible', '--class', 'weston',
                                                   check=False).split(), 20, "the compositor's window")
    time.sleep(1.0)
    desktop.activate(int(window[0]))


def run(desktop):
    subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'make', desktop.folder, '3'], check=True)
    start_weston(desktop)

    program = desktop.start(label='native', environment={'QT_QPA_PLATFORM': 'wayland', 'WAYLAND_DISPLAY': SOCKET})
    time.sleep(5)  # the splash, then the login window with the focus in its user box
    desktop.shot('login')
    desktop.type('rowan')
    desktop.key('Tab')
    desktop.type('rowan')
    desktop.key('Tab', 'space')  # 登录
    time.sleep(4)
    desktop.shot('main')
    desktop.key('F5')
    time.sleep(1)
    desktop.shot('connected')
    desktop.key('ctrl+F4')
    time.sleep(1.5)
    desktop.shot('exit-question')
    desktop.key('Return')
    code = desktop.wait_exit(program, 20)
    if code != 0:
        raise Failure('on Wayland the program ended with code %d' % code)
    with open(os.path.join(desktop.artefacts, 'native.log'), encoding='utf-8', errors='replace') as log:
        complaints = [line for line in log.read().splitlines() if line and not any(k in line for k in KNOWN)]
    if complaints:
        raise Failure('on Wayland the program printed:\n' + '\n'.join(complaints[:20]))

    chosen = desktop.start(label='default', environment={'QT_QPA_PLATFORM': None, 'WAYLAND_DISPLAY': SOCKET})
    desktop.wait_window(LOGIN, LOGIN_SIZE)  # an X window: the program chose X11
    desktop.shot('default-platform')
    chosen.kill()
    chosen.wait()
