"""The working calendar end to end: a year the program carries no
arrangement for (2027) gets one imported in the 节假日 window through the
file dialog; 工时统计 then counts the 调休 earned by the rest-day work of
April 2027 by that arrangement, and a 调休 of a whole day marked in its
月历 with the right button spends it. The mark and the balance stay when
the window is opened again and when the program is started again, and the
command line's report reads the same from the record files.

What the windows show is read through the accessibility bus (e2e/
accessible.py), the way a screen reader reads it: labels, buttons, tabs and
table cells by their texts, and where they lie on the screen, so that the
clicks land on the cells and buttons found, not on fixed pixels.

The records of the month are punched with the program's command line after
the first start has installed the record files: Saturday 17 April 2027 and Sunday 25 April 2027, each 09:00
to 17:00 (8 hours, no break by default). By the imported arrangement 25 April
is a makeup workday of the 劳动节 break, so only the Saturday earns 调休: 8
hours (16 had the file not been read). The 调休 of Wednesday 21 April, a
whole standard day, brings the balance to 0.
"""

import json
import os
import re
import subprocess
import time

from desktop import Failure
from windows import LOGIN_CONTROLS, connect, first_start, quit_program, start_and_log_in

# The smallest screen the program is made for: the 节假日 window lays its
# months out three a row here, and 导入安排… must be on the screen to be clicked.
SCREEN = (1024, 768)

HOLIDAYS = '节假日'
HOURS = '工时统计'
FILE_DIALOG = '选择节假日安排文件'
MISSING = '2027 年的节假日安排尚未载入'
ARRANGEMENT_NAME = 'arrangement-2027.json'

# Punched before the first start: (date, clock-in, clock-out).
DAYS = (('2027-04-17', '09:00', '17:00'),   # Saturday: a weekend day, 8 hours at 200%
        ('2027-04-25', '09:00', '17:00'))   # Sunday: a makeup workday by the arrangement
LEAVE_DAY = 21                             # Wednesday 21 April 2027, an ordinary workday
# April 2027 by the imported arrangement, each kind of day in the colour of
# its kind (calendar/DayKindLook.cpp).
KIND_COLOURS = ((3, 'FCE6C8', 'a rest day of the 清明 break'), (5, 'F9C9C4', '清明, a statutory holiday'),
                (21, 'FFFFFF', 'a workday'), (24, 'E4ECF7', 'a weekend day'),
                (25, 'D9EFD2', 'a makeup workday'))
BALANCE_BEFORE = '调休余额 8.0 小时'
BALANCE_AFTER = '调休余额 0.0 小时'


def arrangement():
    """A made-up arrangement for 2027 in the form of chinese-days'
    dist/chinese-days.json: days off, makeup workdays, days in lieu."""
    def days(name, *dates):
        return {date: name for date in dates}
    new_year = "New Year's Day,元旦,1"
    spring = 'Spring Festival,春节,8'
    qingming = 'Tomb-sweeping Day,清明,3'
    labour = 'Labour Day,劳动节,5'
    dragon = 'Dragon Boat Festival,端午,3'
    mid_autumn = 'Mid-autumn Festival,中秋,1'
    national = 'National Day,国庆节,7'
    holidays = {}
    for part in (days(new_year, '2027-01-01'),
                 days(spring, *('2027-02-%02d' % d for d in range(5, 13))),
                 days(qingming, '2027-04-03', '2027-04-04', '2027-04-05'),
                 days(labour, *('2027-05-%02d' % d for d in range(1, 6))),
                 days(dragon, '2027-06-09', '2027-06-10', '2027-06-11'),
                 days(mid_autumn, '2027-09-15'),
                 days(national, *('2027-10-%02d' % d for d in range(1, 8)))):
        holidays.update(part)
    workdays = {}
    for part in (days(spring, '2027-02-14'), days(labour, '2027-04-25', '2027-05-08'),
                 days(national, '2027-09-26', '2027-10-09')):
        workdays.update(part)
    in_lieu = days(labour, '2027-05-04', '2027-05-05')
    return {'holidays': holidays, 'workdays': workdays, 'inLieuDays': in_lieu}


# --- reading the windows through the accessibility bus ----------------------

def screen_reader(desktop):
    """A private session bus with the accessibility bus on it; the program
    started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON joins it."""
    bus = subprocess.Popen(['dbus-daemon', '--session', '--nofork', '--nopidfile', '--print-address=1'],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=desktop.env)
    desktop.processes.append(bus)
    address = bus.stdout.readline().strip()
    if not address:
        raise Failure('no session bus')
    desktop.env['DBUS_SESSION_BUS_ADDRESS'] = address
    launcher = subprocess.Popen(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately'], env=desktop.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desktop.processes.append(launcher)
    until(lambda: subprocess.run(
        ['gdbus', 'call', '--session', '--dest', 'org.a11y.Bus', '--object-path', '/org/a11y/bus',
         '--method', 'org.a11y.Bus.GetAddress'], env=desktop.env, capture_output=True).returncode == 0,
        10, lambda: 'the accessibility bus did not start')


def objects(desktop, window):
    """The accessible objects of the window of this name, as shown."""
    result = subprocess.run(['/usr/bin/python3', os.path.join(os.path.dirname(__file__), 'accessible.py'), window],
                            env=desktop.env, capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        raise Failure('the accessibility bus could not be read:\n%s' % result.stderr)
    found = [json.loads(line) for line in result.stdout.splitlines()]
    with open(os.path.join(desktop.artefacts, 'accessible-%02d.jsonl' % desktop.shots), 'a') as dump:
        dump.write(result.stdout)
    return [o for o in found if o['window'] == window]


def texts(desktop, window):
    return [o['name'] for o in objects(desktop, window) if o['showing'] and o['name']]


def one(desktop, window, what, match):
    """The one showing object of the window that `match` accepts."""
    found = [o for o in objects(desktop, window) if o['showing'] and match(o)]
    if len(found) != 1:
        raise Failure('%s: expected one in "%s", found %d: %s' % (what, window, len(found), found))
    return found[0]


def click_on(desktop, found, button=1):
    x, y, width, height = found['extents']
    desktop.input('mousemove', x + width // 2, y + height // 2, 'sleep', 0.05, 'click', button)


def until(condition, timeout, what):
    """Waits until condition() gives something true and returns it;
    `what` tells, given the last result, what was missing."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(what())
        time.sleep(0.2)


def wait_for_text(desktop, window, wanted, timeout=5):
    """Waits until a showing object of the window has exactly this text."""
    shown = []

    def found():
        shown[:] = texts(desktop, window)
        return shown if wanted in shown else None
    return until(found, timeout, lambda: '"%s" does not show %r; it shows %s' % (window, wanted, shown))


def balance_of(desktop):
    shown = [t for t in texts(desktop, HOURS) if t.startswith('调休余额')]
    if len(shown) != 1:
        raise Failure('expected one 调休余额 line in %s, found %s' % (HOURS, shown))
    return shown[0].split('\u3000')[0]


def month_cell(desktop, day):
    """The 月历 cell of a date of the month (its first line begins with
    the day of the month)."""
    return one(desktop, HOURS, 'the cell of %d April' % day,
               lambda o: o['role'] == 'cell' and o['name'].split('\n')[0].split(' ')[0] == str(day))


def leave_cell(desktop):
    return month_cell(desktop, LEAVE_DAY)


def pixel(shot, x, y):
    """The colour of a point of a screenshot, as RRGGBB."""
    out = subprocess.run(['convert', shot, '-crop', '1x1+%d+%d' % (x, y), 'txt:-'], capture_output=True,
                         text=True, check=True).stdout
    found = re.search(r'#([0-9A-Fa-f]{6})', out)
    if not found:
        raise Failure('no colour read from %s at %d,%d: %r' % (shot, x, y, out))
    return found.group(1).upper()


def check_kind_colours(desktop, shot):
    """A point near the bottom right corner of each cell, clear of its text."""
    for day, colour, kind in KIND_COLOURS:
        x, y, width, height = month_cell(desktop, day)['extents']
        shown = pixel(shot, x + width - 6, y + height - 6)
        if shown != colour:
            raise Failure('%d April 2027 (%s) is coloured #%s, not #%s' % (day, kind, shown, colour))


# --- the steps --------------------------------------------------------------

def punch(desktop, *arguments):
    result = subprocess.run([os.path.join(desktop.folder, 'qingsong'), 'punch', *arguments, '--home', desktop.folder],
                            env=desktop.env, capture_output=True, text=True, timeout=20)
    if result.returncode != 0:
        raise Failure('qingsong punch %s: %s' % (' '.join(arguments), result.stderr))


def import_arrangement(desktop, main, path):
    desktop.activate(main)
    desktop.key('alt+t')
    time.sleep(0.3)
    desktop.key('Down', 'Return')  # 工具 → 节假日… (the second item)
    window = desktop.wait_window(HOLIDAYS)
    shown = wait_for_text(desktop, HOLIDAYS, MISSING)
    if not any(t.startswith('2027') for t in shown):
        raise Failure('the 节假日 window is not on 2027: %s' % shown)
    desktop.shot('holidays-2027-missing')

    click_on(desktop, one(desktop, HOLIDAYS, '导入安排…',
                          lambda o: o['role'] == 'push button' and o['name'].startswith('导入安排')))
    dialog = desktop.wait_window(FILE_DIALOG)
    desktop.shot('file-dialog')
    desktop.key('ctrl+a')
    desktop.type(path)
    desktop.key('Return')
    desktop.wait_gone(dialog)
    shown = wait_for_text(desktop, HOLIDAYS, '2027 年的安排：导入自 ' + ARRANGEMENT_NAME)
    if MISSING in shown:
        raise Failure('the 节假日 window still says %r after the import' % MISSING)
    # The break list: 劳动节 with its days off and its makeup workdays.
    for wanted in ('劳动节', '5月1日至5日', '4月25日、5月8日'):
        if wanted not in shown:
            raise Failure('the 节假日 window does not list %r after the import: %s' % (wanted, shown))
    desktop.shot('holidays-2027-imported')
    desktop.activate(window)
    desktop.key('Escape')
    desktop.wait_gone(window)


def open_hours(desktop, main):
    desktop.activate(main)
    desktop.key('ctrl+t')
    window = desktop.wait_window(HOURS)
    wait_for_text(desktop, HOURS, '月历')  # the tabs are up
    return window


def show_month_view(desktop):
    click_on(desktop, one(desktop, HOURS, 'the tab 月历', lambda o: o['role'] == 'page tab' and o['name'] == '月历'))
    wait_for_text(desktop, HOURS, '2027年4月')


def check_marked(desktop, when):
    balance = balance_of(desktop)
    if balance != BALANCE_AFTER:
        raise Failure('%s: the balance is %r, not %r' % (when, balance, BALANCE_AFTER))
    show_month_view(desktop)
    cell = leave_cell(desktop)
    if not cell['name'].endswith('调休 全天'):  # beside the day or on a line of its own
        raise Failure('%s: the cell of %d April shows %r, without its 调休' % (when, LEAVE_DAY, cell['name']))


def report_of(desktop):
    result = subprocess.run([os.path.join(desktop.folder, 'qingsong'), 'report', '--month', '2027-04', '--format',
                             'json', '--password-stdin', '--home', desktop.folder],
                            input='rowan\n', env=desktop.env, capture_output=True, text=True, timeout=20)
    if result.returncode != 0:
        raise Failure('qingsong report: %s' % result.stderr)
    return json.loads(result.stdout)


def run(desktop):
    # The first start installs the record files; the login is cancelled, the
    # days are punched, and the next start logs in.
    program = desktop.start(label='first-start')
    login = first_start(desktop, program)
    desktop.click(login, *LOGIN_CONTROLS['取消'])
    if desktop.wait_exit(program) != 0:
        raise Failure('the program did not end with code 0 when the login was cancelled')
    for date, clock_in, clock_out in DAYS:
        punch(desktop, 'in', '--date', date, '--at', clock_in)
        punch(desktop, 'out', '--date', date, '--at', clock_out)
    path = os.path.join(desktop.tmp, ARRANGEMENT_NAME)
    with open(path, 'w', encoding='utf-8') as file:
        json.dump(arrangement(), file, ensure_ascii=False, indent=1)

    # The break and standard day given, so that 工时统计 opens without its
    # first question (scenario_hours answers it) and counts the hours as typed.
    with open(os.path.join(desktop.folder, 'hours.ini'), 'w') as settings:
        settings.write('[hours]\nbreakMinutes=0\nstandardMinutes=480\n')

    screen_reader(desktop)
    reading = {'QT_LINUX_ACCESSIBILITY_ALWAYS_ON': '1'}
    program, main = start_and_log_in(desktop, environment=reading)
    connect(desktop, main)
    time.sleep(0.5)
    import_arrangement(desktop, main, path)

    hours = open_hours(desktop, main)
    balance = balance_of(desktop)
    if balance != BALANCE_BEFORE:
        raise Failure('before the mark the balance is %r, not %r' % (balance, BALANCE_BEFORE))
    if any(MISSING in t for t in texts(desktop, HOURS)):
        raise Failure('工时统计 still says %r' % MISSING)
    desktop.shot('hours-before-mark')
    show_month_view(desktop)
    check_kind_colours(desktop, desktop.shot('month-view-before-mark'))

    click_on(desktop, leave_cell(desktop), button=3)
    time.sleep(0.4)
    desktop.shot('date-menu')
    desktop.key('Down', 'Right')  # 请假 ▸
    time.sleep(0.3)
    desktop.shot('leave-menu')
    desktop.key('Return')  # 调休 整天, the first item
    until(lambda: balance_of(desktop) == BALANCE_AFTER, 5,
          lambda: 'the balance shows %r, not %r' % (balance_of(desktop), BALANCE_AFTER))
    check_marked(desktop, 'after the mark')
    desktop.shot('month-view-after-mark')

    desktop.activate(hours)
    desktop.key('Escape')
    desktop.wait_gone(hours)
    hours = open_hours(desktop, main)
    check_marked(desktop, 'with the window opened again')
    desktop.shot('month-view-reopened')
    desktop.activate(hours)
    desktop.key('Escape')
    desktop.wait_gone(hours)
    quit_program(desktop, program, main)

    program, main = start_and_log_in(desktop, label='second-start', environment=reading)
    connect(desktop, main)
    time.sleep(0.5)
    hours = open_hours(desktop, main)
    check_marked(desktop, 'after a restart')
    desktop.shot('month-view-after-restart')
    desktop.activate(hours)
    desktop.key('Escape')
    desktop.wait_gone(hours)
    quit_program(desktop, program, main)

    # The record files read by the command line agree.
    report = report_of(desktop)
    kinds = {day['date']: day['kind'] for day in report['days']}
    if kinds.get('2027-04-17') != 'weekend' or kinds.get('2027-04-25') != 'makeup_workday':
        raise Failure('the report gives the kinds %s' % kinds)
    if report['in_lieu_balance_minutes'] != 0:
        raise Failure('the report gives a balance of %d minutes' % report['in_lieu_balance_minutes'])
    wanted = [{'date': '2027-04-%02d' % LEAVE_DAY, 'kind': 'in_lieu', 'minutes': 480}]
    if report['leave'] != wanted:
        raise Failure('the report gives the leave marks %s, not %s' % (report['leave'], wanted))
