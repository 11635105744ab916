"""What a desktop other than the one the program grew up on sees: the
program started without a platform asked for (it must choose X11) and under
the C locale, the old window-name property (WM_NAME) of every window in
UTF-8, and the framed windows (main, account) centred frame included."""

import os
import subprocess
import time

from desktop import SCREEN, Failure
from windows import (ACCOUNT, LOGIN, LOGIN_SIZE, MAIN_PREFIX, connect, expect, log_in,
                     open_account_settings, quit_program)


def expect_name(desktop, window, wanted):
    """WM_NAME holds the title in UTF-8, as _NET_WM_NAME does."""
    for name in ('WM_NAME', '_NET_WM_NAME'):
        shown = desktop.property(window, name)
        expect(shown, '%s(UTF8_STRING) = "%s"' % (name, wanted), 'the property ' + name)


def expect_centred(desktop, window, what):
    x, y, width, height = desktop.outer_geometry(window)
    off = (x + width / 2 - SCREEN[0] / 2, y + height / 2 - SCREEN[1] / 2)
    if abs(off[0]) > 1 or abs(off[1]) > 1:
        raise Failure('%s sits %+g, %+g px from the centre (outer %dx%d at %d,%d)' %
                      ((what,) + off + (width, height, x, y)))


def run(desktop):
    subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'make', desktop.folder, '3'], check=True)
    program = desktop.start(environment={'QT_QPA_PLATFORM': None, 'LANG': 'C', 'LC_ALL': 'C'})
    login = desktop.wait_window(LOGIN, LOGIN_SIZE)
    expect_name(desktop, login, LOGIN)
    main = log_in(desktop, login)
    title = desktop.xdotool('getwindowname', main).strip()
    if not title.startswith(MAIN_PREFIX):
        raise Failure('the main window is named %r' % title)
    expect_name(desktop, main, title)
    expect_centred(desktop, main, 'the main window')
    connect(desktop, main)
    time.sleep(0.5)
    account = open_account_settings(desktop, main)
    expect_name(desktop, account, ACCOUNT)
    expect_centred(desktop, account, 'the account window')
    desktop.shot('account-window')
    desktop.key('Escape')
    desktop.wait_gone(account)
    desktop.activate(main)
    desktop.key('ctrl+F4')
    box = desktop.wait_window('退出软件')
    expect_name(desktop, box, '退出软件')
    desktop.key('Escape')
    desktop.wait_gone(box)
    quit_program(desktop, program, main)
    log = open(os.path.join(desktop.artefacts, 'program.log'), encoding='utf-8', errors='replace').read()
    if 'platform' in log.lower():
        raise Failure('the program complained about its platform:\n' + log)
