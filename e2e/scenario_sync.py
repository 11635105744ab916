"""Two machines, one log, on one desktop: two program folders share one sync
folder. Each joins it through 工具 → 同步… (the folder from the file dialog,
the machine's name); a day punched on the first shows in the second's list;
the same day's 下班时间 punched on both while the second is closed makes a
conflict, which the second shows in 同步冲突 with both values, and the choice
made there reaches the first."""

import datetime
import os
import shutil
import subprocess
import time

from desktop import Failure
from windows import LOGIN, LOGIN_CONTROLS, LOGIN_SIZE, MAIN_PREFIX, connect, expect, fill, open_list, quit_program

SYNC = '同步'
CONFLICTS = '同步冲突'


def command(desktop, folder, *arguments):
    return subprocess.run([os.path.join(folder, 'qingsong')] + list(arguments), env=desktop.env,
                          capture_output=True, text=True, timeout=60)


def records(desktop, folder):
    result = subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'show', folder],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise Failure('the record files of %s do not open: %s' % (folder, result.stdout))
    return result.stdout.splitlines()


def today_line(desktop, folder):
    today = datetime.date.today()
    stored = '%d年%d月%d日' % (today.year, today.month, today.day)
    found = [line for line in records(desktop, folder)[1:] if stored in line.split('\t')[4:5]]
    return found[0].split('\t') if len(found) == 1 else None


def start(desktop, label, others=(), runtime=None):
    """Starts the program of desktop.folder and logs in; its main window is
    told from the other instance's by `others`. One instance runs per
    runtime folder: the second machine has one of its own."""
    program = desktop.start(label=label, runtime=runtime)
    login = desktop.wait_window(LOGIN, LOGIN_SIZE)
    desktop.activate(login)
    fill(desktop, login, LOGIN_CONTROLS, {'用户框': 'rowan', '口令框': 'rowan'})
    desktop.click(login, *LOGIN_CONTROLS['登录'])
    main = desktop.wait_window(MAIN_PREFIX, exact=False, others=others)
    desktop.wait_gone(login)
    time.sleep(1.0)  # the fade-in
    desktop.activate(main)
    connect(desktop, main)
    desktop.settle(main)
    return program, main


def open_sync(desktop, main):
    """工具 → 同步…, the menu's last item."""
    desktop.activate(main)
    desktop.key('alt+t')
    time.sleep(0.3)
    desktop.key('Up', 'Return')
    window = desktop.wait_window(SYNC)
    time.sleep(0.3)
    return window


def close_sync(desktop, window):
    desktop.activate(window)
    desktop.key('Escape')
    desktop.wait_gone(window)


def join(desktop, main, sync_folder, name, label):
    window = open_sync(desktop, main)
    desktop.key('alt+f')
    chooser = desktop.wait_window('选择同步文件夹')
    time.sleep(0.5)
    desktop.key('ctrl+a', 'BackSpace')
    desktop.type(sync_folder)
    desktop.key('Return')
    desktop.wait_gone(chooser)
    desktop.activate(window)
    desktop.key('alt+n')
    desktop.offer(name)
    desktop.key('ctrl+a', 'ctrl+v')
    desktop.key('alt+o')
    time.sleep(2.0)  # the key from the password, the first exchange
    desktop.shot(label)
    close_sync(desktop, window)


def exchange_now(desktop, main, label):
    window = open_sync(desktop, main)
    desktop.key('alt+s')
    time.sleep(1.0)
    desktop.shot(label)
    close_sync(desktop, window)


def run(desktop):
    first = desktop.folder
    second = os.path.join(desktop.tmp, 'program-home')
    shutil.copytree(first, second, symlinks=True)
    home_runtime = os.path.join(desktop.tmp, 'runtime-home')
    os.makedirs(home_runtime, mode=0o700)
    sync_folder = os.path.join(desktop.tmp, 'synced')
    os.makedirs(sync_folder, mode=0o700)
    for folder in (first, second):
        subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'make', folder, '3'], check=True)

    # The office joins and punches a new day.
    program, main = start(desktop, 'office')
    join(desktop, main, sync_folder, '办公室', 'office-joined')
    punched = command(desktop, first, 'punch', 'in', '--at', '07:45')
    if punched.returncode != 0:
        raise Failure('the punch was not handed over: %r' % punched.stderr)
    exchange_now(desktop, main, 'office-sent-the-day')

    # Home joins and shows it.
    desktop.folder = second
    home, home_main = start(desktop, 'home', others=(main,), runtime=home_runtime)
    join(desktop, home_main, sync_folder, '家里', 'home-joined')
    line = today_line(desktop, second)
    if line is None or line[5] != '07:45':
        raise Failure('the day punched at the office is not at home: %r' % records(desktop, second))
    listed = open_list(desktop, home_main)
    time.sleep(0.5)
    desktop.shot('home-list-with-the-office-day')
    desktop.activate(listed)
    desktop.key('Escape')
    desktop.wait_gone(listed)
    time.sleep(1.0)  # the main window comes back
    quit_program(desktop, home, home_main)

    # Apart: the office punches out, home (closed) too, at another time.
    desktop.folder = first
    punched = command(desktop, first, 'punch', 'out', '--at', '17:30')
    if punched.returncode != 0:
        raise Failure('the office\'s punch out was not handed over: %r' % punched.stderr)
    exchange_now(desktop, main, 'office-sent-its-clock-out')
    desktop.folder = second
    punched = command(desktop, second, 'punch', 'out', '--at', '18:45')
    if punched.returncode != 0:
        raise Failure('home\'s punch out failed: %r' % punched.stderr)

    # Home starts again: the exchange finds the conflict.
    home, home_main = start(desktop, 'home-again', others=(main,), runtime=home_runtime)
    time.sleep(4.0)  # the key on its thread, then the first exchange
    desktop.shot('home-told-of-the-conflict')
    window = open_sync(desktop, home_main)
    desktop.key('alt+c')
    conflicts = desktop.wait_window(CONFLICTS)
    time.sleep(0.5)
    desktop.shot('conflicts-window')
    desktop.activate(conflicts)
    desktop.key('alt+l')
    time.sleep(1.0)
    desktop.shot('conflict-settled')
    desktop.key('Escape')
    desktop.wait_gone(conflicts)
    close_sync(desktop, window)
    chosen = today_line(desktop, second)[6]
    if chosen not in ('17:30', '18:45'):
        raise Failure('home\'s clock-out after the choice: %r' % chosen)
    quit_program(desktop, home, home_main)

    desktop.folder = first
    exchange_now(desktop, main, 'office-received-the-choice')
    expect(today_line(desktop, first)[6], chosen, 'the office\'s clock-out after the choice')
    quit_program(desktop, program, main)
