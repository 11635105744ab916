"""下班提醒 through the desktop's notification service: a small service on a
private session bus (e2e/NotificationService.cpp) stands for the desktop's.
With a reminder time already past, a clock-in by its key (F7) is followed,
at the program's next check of the minute, by a notification with the
action 下班打卡; invoking that action, as a click on the notification does,
writes the clock-out."""

import datetime
import os
import subprocess
import time

from desktop import Failure
from scenario_tray import line_within, session_bus
from windows import connect, expect, quit_program, start_and_log_in


def today_line(desktop, today):
    """Today's record as the records tool reads it; None while there is none,
    or while the program holds the file for a write (the tool then reads
    again)."""
    code, lines = desktop.records()
    if code != 0:
        return None
    found = [line.split('\t') for line in lines if line.split('\t')[4:5] == [today]]
    return found[-1] if found else None


def run(desktop):
    subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'make', desktop.folder, '3'], check=True)
    session_bus(desktop)
    service = subprocess.Popen([os.path.join(desktop.tools_dir, 'e2e_notification_service')], env=desktop.env,
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    desktop.processes.append(service)
    if line_within(service, 10, 'the notification service') != 'ready':
        raise Failure('the notification service did not start')

    # The program's clock cannot be set from outside: the reminder is set to
    # a minute already past, so the next check of the minute reminds.
    now = datetime.datetime.now()
    minute = max(0, now.hour * 60 + now.minute - 1)
    with open(os.path.join(desktop.folder, 'hours.ini'), 'w') as settings:
        settings.write('[reminder]\nclockOutMinute=%d\n' % minute)

    program, main = start_and_log_in(desktop)
    connect(desktop, main)
    desktop.settle(main)
    desktop.activate(main)
    desktop.key('F7')
    date = datetime.date.today()
    today = '%d年%d月%d日' % (date.year, date.month, date.day)
    deadline = time.monotonic() + 10
    while not today_line(desktop, today):
        if time.monotonic() > deadline:
            raise Failure('上班打卡 (F7) wrote no record of today')
        time.sleep(0.3)
    clock_in = today_line(desktop, today)[5]

    notification = line_within(service, 75, 'the reminder').split('\t')
    desktop.shot('reminded')
    if len(notification) != 4:
        raise Failure('not a notification: %r' % notification)
    expect(notification[1], '下班提醒', 'the notification\'s summary')
    expect(notification[2], '今天上班 %s，还没有下班打卡。' % clock_in, 'the notification\'s text')
    expect(notification[3], 'default-action|下班打卡', 'the notification\'s action')

    service.stdin.write('invoke %s default-action\n' % notification[0])
    service.stdin.flush()
    deadline = time.monotonic() + 10
    while not (today_line(desktop, today) or [''] * 7)[6]:
        if time.monotonic() > deadline:
            raise Failure('the action 下班打卡 wrote no clock-out: %r' % today_line(desktop, today))
        time.sleep(0.3)
    desktop.shot('clocked-out')
    quit_program(desktop, program, main)
