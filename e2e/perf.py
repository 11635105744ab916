"""Times the installed program as a user feels it, beside baselines measured
in the same run under the same X server (Xvfb with openbox).

    perf.py --build-dir DIR --tools-dir DIR [--runs N] [--start-only] [--polling]

Every figure is the median of N runs (one run for 100,000 records), with
the least and the most of them beside it, and comes from the X server: a
window counts as shown when it is mapped and every window it lies in is
(viewable), with its name and, where a size is named, at that size. The
times are the X server's own reports, read by e2e_window_watcher as they
come and stamped with the monotonic clock (e2e/watcher.py): nothing asks
the server while the program starts. With --polling, the windows are found
as before, by asking the server with xdotool every 2 ms, which competes
with the program for the processor and adds its own latency (kept to
compare the two: a last line then gives how long after the server's report
the polling found each window). Each figure starts at the input event itself: the
pointer is put in place beforehand, and the clock starts when the run that
sends the click or keys has delivered them (it ends with a round trip to
the server). The harness's own sleeps and key delays are not counted.

- start → splash: process start to the splash window on screen. The
  program is started as its desktop entry and tools/run.sh start it, by the
  windows' executable `qingsong-windows` itself.
- start → login: process start to the login window on screen (the first
  step of its reveal), less the splash window's wait as it is designed:
  one second, rounded up to the tick of the system timer on which it ends
  (see `designed_wait`); the reveal itself is not counted.
- start → login, less one second: the same, less one second only, so that
  the wait's rounding (0 to 15.6 ms) is counted as the program's.
- login → main: the click on 登录 to the main window on screen (the first
  step of its fade-in).
- connect: F5 with F1 queued behind it, to the about box that F1 opens once
  the connection is made.
- list shown: the click on 列表 to the list window at full size (its
  reveal included).
- list filled: the same click to the detail window that a double click on
  row 1, sent as soon as the list is at full size, opens; it can only open
  once every row is in the list.
- peak memory: the program's VmHWM once the list was open.
- libraries at login: the shared objects the process has mapped when the
  login window shows (the bare window's once it shows), Qt's plugins
  included.
- processor to splash / to login (with --start-only, which measures the
  start alone, with 1,000 records, in N rounds): the processor time of all
  the process's threads when the splash or the login window shows (the bare
  window's once it shows), steadier than the wall times on a busy machine.
With --start-only, a last line gives each of the first five beside the
bare window started just before it in the same round (the median of those
ratios, with the least and the most), steadier than the ratio of the
medians on a busy machine.
The baseline of the first two and of memory is a bare Qt program that shows
one window with one Chinese label in the program's font, so that starting
the font machinery is not counted as the program's own cost; it is started
just before each run of the program, and its column is the median of all.
"""

import argparse
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import Desktop  # noqa: E402
from watcher import WindowWatcher  # noqa: E402
from windows import (DETAIL_SIZE, LIST, LIST_SIZE, LOGIN, LOGIN_CONTROLS, MAIN, MAIN_PREFIX,  # noqa: E402
                     SPLASH, fill, list_row, quit_program)

SPLASH_WAIT = 1.0
# The program's delays wait until the system tick count has moved on more
# than the delay past the count noted at their start; the count moves in
# ticks of 1/64 s (ui/Waiting.h), on the monotonic clock this script reads.
TICK = 1.0 / 64


def designed_wait(splash_shown, login_shown):
    """The splash window's wait, on the monotonic clock: from the splash
    window on screen to the tick on which the wait ended, the last tick
    before the login window showed (the login window is made during the
    wait and shows well within a tick of its end). The wait began before
    the splash window reached the screen, so this is never longer than the
    wait itself and the figure left is never understated; it is kept
    between one second and one second and a tick, what the wait can be."""
    ended = math.floor(login_shown / TICK) * TICK
    return min(max(SPLASH_WAIT, ended - splash_shown), SPLASH_WAIT + TICK)


def login_figures(figures, started, login_seen):
    """Sets both start → login figures from the login window's time."""
    figures['start → login, less one second'] = login_seen - SPLASH_WAIT
    figures['start → login'] = login_seen - designed_wait(started + figures['start → splash'],
                                                         started + login_seen)


class PolledWindows:
    """Finds windows by asking the server with xdotool every 2 ms. A window
    watcher listens beside it, so that each window found can be compared
    with the time the server reported it (`lateness`)."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.watcher = WindowWatcher(desktop)
        self.lateness = []

    def seen(self, name, since, size=None, exact=True, timeout=60):
        """Seconds from `since` until the window is mapped (at `size`, if given)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for window in self.desktop.find(name, exact):
                geometry = self.desktop.geometry(window)
                if geometry and (size is None or geometry[2:] == size):
                    found = time.monotonic() - since
                    reported, _ = self.watcher.seen(name, since, size, exact, timeout=5)
                    self.lateness.append(found - reported)
                    return found, window
            time.sleep(0.002)
        raise RuntimeError('window %s never showed' % name)

    def close(self):
        self.watcher.close()


def mapped_libraries(pid):
    """The shared objects the process has mapped."""
    mapped = set()
    with open('/proc/%d/maps' % pid) as maps:
        for line in maps:
            fields = line.split()
            if len(fields) >= 6 and '.so' in os.path.basename(fields[5]):
                mapped.add(fields[5])
    return len(mapped)


def processor_seconds(pid):
    """The processor time of all the process's threads so far."""
    total = 0
    for task in os.listdir('/proc/%d/task' % pid):
        try:
            with open('/proc/%d/task/%s/schedstat' % (pid, task)) as schedstat:
                total += int(schedstat.read().split()[0])
        except OSError:
            pass  # the thread ended
    return total / 1e9


def peak_memory_kib(pid):
    with open('/proc/%d/status' % pid) as status:
        for line in status:
            if line.startswith('VmHWM:'):
                return int(line.split()[1])
    return 0


# Ends an xdotool run with a round trip to the server, on the root window:
# the window under the pointer may be coming or going at that moment.
ROUND_TRIP = ('get_desktop',)


def click_now(desktop, window, x, y, repeat=1):
    """Puts the pointer in place, then clicks; the time the click was sent."""
    desktop.xdotool('mousemove', '--window', window, x, y, *ROUND_TRIP)
    time.sleep(0.05)  # the pointer's move is handled before the clock starts
    desktop.xdotool('click', '--repeat', repeat, '--delay', 1, 1, *ROUND_TRIP)
    return time.monotonic()


def keys_now(desktop, *keys):
    desktop.xdotool('key', '--delay', 1, *keys, *ROUND_TRIP)
    return time.monotonic()


def measure_program(desktop, windows, records):
    figures = {}
    subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'make', desktop.folder, str(records)],
                   check=True)
    started = time.monotonic()
    program = desktop.start('perf-%d' % records, executable='qingsong-windows')
    figures['start → splash'], _ = windows.seen(SPLASH, started)
    login_seen, _ = windows.seen(LOGIN, started)
    login_figures(figures, started, login_seen)
    _, login = windows.seen(LOGIN, started, (300, 152))
    figures['libraries at login'] = mapped_libraries(program.pid)
    desktop.settle(login)
    fill(desktop, login, LOGIN_CONTROLS, {'用户框': 'rowan', '口令框': 'rowan'})
    clicked = click_now(desktop, login, *LOGIN_CONTROLS['登录'])
    figures['login → main'], main = windows.seen(MAIN_PREFIX, clicked, exact=False)
    time.sleep(1.0)  # the fade-in
    desktop.activate(main)

    pressed = keys_now(desktop, 'F5', 'F1')
    figures['connect'], about = windows.seen('关于软件', pressed)
    desktop.activate(about)
    desktop.key('Return')
    desktop.wait_gone(about)

    clicked = click_now(desktop, main, *MAIN['列表'])
    figures['list shown'], window = windows.seen(LIST, clicked, LIST_SIZE)
    x, y = list_row(1)
    desktop.xdotool('mousemove', '--window', window, x, y, 'click', '--repeat', 2, '--delay', 1, 1, *ROUND_TRIP)
    figures['list filled'], detail = windows.seen(LIST, clicked, DETAIL_SIZE)
    figures['peak memory MiB'] = peak_memory_kib(program.pid) / 1024
    program.kill()
    program.wait()
    return figures


def measure_start(desktop, windows):
    figures = {}
    started = time.monotonic()
    program = desktop.start('perf-start', executable='qingsong-windows')
    figures['start → splash'], _ = windows.seen(SPLASH, started)
    figures['processor to splash'] = processor_seconds(program.pid)
    login_seen, _ = windows.seen(LOGIN, started)
    login_figures(figures, started, login_seen)
    figures['processor to login'] = processor_seconds(program.pid)
    figures['libraries at login'] = mapped_libraries(program.pid)
    program.kill()
    program.wait()
    return figures


def measure_baseline(desktop, windows):
    started = time.monotonic()
    process = subprocess.Popen([os.path.join(desktop.tools_dir, 'e2e_baseline_window')], env=desktop.env)
    shown, _ = windows.seen('baseline', started)
    processor = processor_seconds(process.pid)
    libraries = mapped_libraries(process.pid)
    time.sleep(0.2)
    memory = peak_memory_kib(process.pid) / 1024
    process.kill()
    process.wait()
    return {'start → splash': shown, 'start → login': shown, 'start → login, less one second': shown,
            'peak memory MiB': memory,
            'libraries at login': libraries, 'processor to splash': processor, 'processor to login': processor}


def cell(runs, row):
    """The median of the runs, with the least and the most beside it."""
    values = [run[row] for run in runs if row in run]
    if not values:
        return ''
    if row.endswith('MiB') or row == 'libraries at login':
        scale, unit = 1, ''
    else:
        scale, unit = 1000, ' ms'
    text = '%.0f%s' % (statistics.median(values) * scale, unit)
    if len(values) > 1 and min(values) != max(values):
        text += ' (%.0f–%.0f)' % (min(values) * scale, max(values) * scale)
    return text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--build-dir', required=True)
    parser.add_argument('--tools-dir', required=True)
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--start-only', action='store_true')
    parser.add_argument('--polling', action='store_true')
    options = parser.parse_args()
    artefacts = tempfile.mkdtemp(prefix='qs-perf-')
    load_before = os.getloadavg()
    desktop = Desktop('perf', options.build_dir, artefacts, options.tools_dir)
    windows = None
    try:
        desktop.install()
        windows = PolledWindows(desktop) if options.polling else WindowWatcher(desktop)
        # A bare window before each run of the program, so that both see the
        # same load of the machine.
        baselines = []

        def after_baseline(records):
            baselines.append(measure_baseline(desktop, windows))
            return measure_program(desktop, windows, records)

        if options.start_only:
            subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'make', desktop.folder, '1000'],
                           check=True)

            def start_after_baseline():
                baselines.append(measure_baseline(desktop, windows))
                return measure_start(desktop, windows)

            columns = {'bare Qt window': baselines,
                       '1,000 records': [start_after_baseline() for _ in range(options.runs)]}
        else:
            columns = {
                'bare Qt window': baselines,
                '1,000 records': [after_baseline(1000) for _ in range(options.runs)],
                '10,000 records': [after_baseline(10000) for _ in range(options.runs)],
                '100,000 records': [after_baseline(100000)],
            }
    finally:
        if windows:
            windows.close()
        desktop.close()
    rows = ['start → splash', 'start → login', 'start → login, less one second', 'login → main', 'connect', 'list shown', 'list filled',
            'peak memory MiB', 'libraries at login']
    if options.start_only:
        rows = ['start → splash', 'start → login', 'start → login, less one second', 'processor to splash',
                'processor to login', 'libraries at login']
    print('Windows found %s; load averages %.1f before, %.1f after.\n' % (
        'by polling xdotool' if options.polling else "from the X server's reports", load_before[0],
        os.getloadavg()[0]))
    print('| figure | ' + ' | '.join(columns) + ' |')
    print('|---|' + '---:|' * len(columns))
    for row in rows:
        print('| %s | %s |' % (row, ' | '.join(cell(runs, row) for runs in columns.values())))
    if options.start_only:
        # Each round beside the bare window started just before it, under
        # the same load: steadier than the ratio of the medians.
        rounds = list(zip(columns['bare Qt window'], columns['1,000 records']))
        ratios = []
        for row in rows[:5]:
            values = [program[row] / bare[row] for bare, program in rounds]
            ratios.append('%s %.2f× (%.2f–%.2f)' % (row, statistics.median(values), min(values), max(values)))
        print('\nTo the bare window of the same round (median, least–most): ' + '; '.join(ratios) + '.')
    if options.polling:
        late = windows.lateness
        print('\nPolling found each window %.1f ms (median; %.1f–%.1f) after the X server reported it.' % (
            statistics.median(late) * 1000, min(late) * 1000, max(late) * 1000))


if __name__ == '__main__':
    main()
