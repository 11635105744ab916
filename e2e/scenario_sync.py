"""Two machines, one log, on one desktop: two program folders share one sync
folder. Each joins it through 工具 → 同步… (the folder from the file dialog,
the machine's name); a day punched on the first shows in the second's list;
a leave mark (请假, 调休 整天) made in the first's 月历 shows in the second's;
the same day's 下班时间 punched on both while the second is closed makes a
conflict, which the second shows in 同步冲突 with both values, and the choice
made there reaches the first.

The 月历 cells are found and read through the accessibility bus, as
scenario_calendar reads them."""

import datetime
import os
import re
import shutil
import subprocess
import time

from desktop import Failure
from scenario_calendar import HOURS, click_on, objects, one, screen_reader, until, wait_for_text
from windows import (LOGIN, LOGIN_CONTROLS, LOGIN_SIZE, MAIN_PREFIX, connect, expect, fill, give_hours_settings,
                     open_list, quit_program)

SYNC = '同步'
CONFLICTS = '同步冲突'
READING = {'QT_LINUX_ACCESSIBILITY_ALWAYS_ON': '1'}
LEAVE_DAY = 10  # of the month the 月历 shows
LEAVE_SHOWN = '调休 全天'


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
    program = desktop.start(label=label, runtime=runtime, environment=READING)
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


def open_month_view(desktop, main):
    """工时统计 (ctrl+t) on its 月历 tab; the month it shows, (year, month)."""
    desktop.activate(main)
    desktop.key('ctrl+t')
    window = desktop.wait_window(HOURS)
    wait_for_text(desktop, HOURS, '月历')
    click_on(desktop, one(desktop, HOURS, 'the tab 月历', lambda o: o['role'] == 'page tab' and o['name'] == '月历'))
    return window, shown_month(desktop)


def shown_month(desktop):
    title = one(desktop, HOURS, 'the 月历 title',
                lambda o: o['role'] == 'label' and re.fullmatch(r'\d{4}年\d{1,2}月', o['name']))['name']
    year, month = re.fullmatch(r'(\d{4})年(\d{1,2})月', title).groups()
    return int(year), int(month)


def leave_cell(desktop):
    return one(desktop, HOURS, 'the cell of day %d' % LEAVE_DAY,
               lambda o: o['role'] == 'cell' and o['name'].split('\n')[0].split(' ')[0] == str(LEAVE_DAY))


def mark_leave(desktop, main):
    """A 调休 of a whole day on LEAVE_DAY of the month the office's 月历
    shows, through the cell's menu; the month."""
    window, month = open_month_view(desktop, main)
    click_on(desktop, leave_cell(desktop), button=3)
    time.sleep(0.4)
    desktop.key('Down', 'Right')  # 请假 ▸
    time.sleep(0.3)
    desktop.key('Return')  # 调休 整天, the first item
    until(lambda: leave_cell(desktop)['name'].endswith(LEAVE_SHOWN), 5,
          lambda: 'the office\'s cell of day %d shows %r' % (LEAVE_DAY, leave_cell(desktop)['name']))
    desktop.shot('office-marked-leave')
    desktop.activate(window)
    desktop.key('Escape')
    desktop.wait_gone(window)
    return month


def check_leave(desktop, main, month):
    """Home's 月历, stepped to the office's month, shows the mark."""
    window, shown = open_month_view(desktop, main)
    for _ in range(24):
        if shown == month:
            break
        # The month row's button or the 月历's: either steps both.
        step = '上月' if shown > month else '下月'
        buttons = [o for o in objects(desktop, HOURS)
                   if o['showing'] and o['role'] == 'push button' and o['name'] == step]
        if not buttons:
            raise Failure('工时统计 shows no %s button' % step)
        click_on(desktop, buttons[-1])
        previous = shown

        def moved():
            now = shown_month(desktop)
            return now if now != previous else None
        shown = until(moved, 5, lambda: 'the 月历 did not move from %s' % (previous,))
    cell = leave_cell(desktop)
    desktop.shot('home-shows-the-leave')
    if shown != month or not cell['name'].endswith(LEAVE_SHOWN):
        raise Failure('home\'s 月历 of %s shows day %d as %r, without the office\'s 调休' %
                      (shown, LEAVE_DAY, cell['name']))
    desktop.activate(window)
    desktop.key('Escape')
    desktop.wait_gone(window)


def run(desktop):
    first = desktop.folder
    second = os.path.join(desktop.tmp, 'program-home')
    give_hours_settings(desktop)  # both folders: 工时统计 opens without its first question
    shutil.copytree(first, second, symlinks=True)
    home_runtime = os.path.join(desktop.tmp, 'runtime-home')
    os.makedirs(home_runtime, mode=0o700)
    sync_folder = os.path.join(desktop.tmp, 'synced')
    os.makedirs(sync_folder, mode=0o700)
    for folder in (first, second):
        subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'make', folder, '3'], check=True)
    screen_reader(desktop)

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

    # A leave mark made in the office's 月历 shows in home's.
    month = mark_leave(desktop, main)
    exchange_now(desktop, main, 'office-sent-the-leave')
    exchange_now(desktop, home_main, 'home-received-the-leave')
    check_leave(desktop, home_main, month)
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
