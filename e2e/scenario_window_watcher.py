"""The window watcher the performance script times windows with: a bare Qt
window that maps, is unmapped, maps again, is renamed and ends is reported
in that order, its name and size with it, each report stamped between the
clock readings taken around the change (the watcher's clock is the one
time.monotonic reads); `seen` waits for a window shown after the time it is
given, and not for one that was hidden then."""

import os
import subprocess
import time

from desktop import Failure
from watcher import WindowWatcher

NAME = 'baseline'
RENAMED = 'baseline 改名'
SIZE = (300, 152)


def expect(condition, what):
    if not condition:
        raise Failure(what)


def never_seen(watcher, *arguments, **keywords):
    try:
        watcher.seen(*arguments, timeout=0.5, **keywords)
    except RuntimeError:
        return True
    return False


def wait_report(watcher, what, window):
    """Waits until the watcher has reported `what` of the window."""
    deadline = time.monotonic() + 10
    while not any(report[1:3] == (what, window) for report in watcher.reports()):
        expect(time.monotonic() < deadline, 'no "%s" report of window %d: %s' % (what, window, watcher.reports()))
        time.sleep(0.02)


def run(desktop):
    watcher = WindowWatcher(desktop)
    try:
        started = time.monotonic()
        bare = subprocess.Popen([os.path.join(desktop.tools_dir, 'e2e_baseline_window')], env=desktop.env)
        desktop.processes.append(bare)
        elapsed, window = watcher.seen(NAME, started, SIZE)
        expect(0 < elapsed < time.monotonic() - started, 'shown %.3f s after its start' % elapsed)
        expect(desktop.find(NAME) == [window], 'the watcher found window %d, xdotool %s' % (window, desktop.find(NAME)))
        expect(never_seen(watcher, NAME, started, (10, 10)), 'a window of another size counted as shown')
        expect(never_seen(watcher, 'base', started), 'a part of a name matched as the whole')
        expect(watcher.seen('base', started, exact=False)[1] == window, 'the beginning of its name did not match')

        desktop.xdotool('windowunmap', '--sync', window)
        wait_report(watcher, 'hidden', window)
        hidden = time.monotonic()
        expect(never_seen(watcher, NAME, hidden), 'an unmapped window counted as shown')

        before = time.monotonic()
        desktop.xdotool('windowmap', '--sync', window)
        after = time.monotonic()
        elapsed, again = watcher.seen(NAME, hidden, SIZE)
        expect(again == window, 'mapped again as window %d, not %d' % (again, window))
        expect(before <= hidden + elapsed <= after + 0.5,
               'mapped again between %.3f and %.3f s, stamped %.3f s' % (before - hidden, after - hidden, elapsed))

        renaming = time.monotonic()
        desktop.xdotool('set_window', '--name', RENAMED, window)
        elapsed, renamed = watcher.seen(RENAMED, renaming)
        expect(renamed == window and elapsed < 5, 'the new name was not reported')
        expect(never_seen(watcher, NAME, time.monotonic()), 'the old name still matched')

        bare.kill()
        bare.wait()
        wait_report(watcher, 'gone', window)
        reports = [report for report in watcher.reports() if report[2] == window]
        showing = [what for _, what, _, _ in reports if what in ('shown', 'hidden', 'gone')]
        names = [rest for _, what, _, rest in reports if what == 'name']
        expect(showing == ['shown', 'hidden', 'shown', 'hidden', 'gone'] and names[-2:] == [NAME, RENAMED],
               'reported: %s' % reports)
        stamps = [report[0] for report in reports]
        expect(stamps == sorted(stamps), 'stamps out of order: %s' % stamps)
    finally:
        watcher.close()
