"""The windows of a desktop as the X server reports them, with the time of
each report, read from e2e_window_watcher (e2e/WindowWatcher.cpp).

Finding a window by asking the server over and over (xdotool every few
milliseconds) starts processes that compete with the program watched and
adds their latency to the time found. The watcher instead listens: the
server tells it of every window mapped, unmapped, named and resized, and it
stamps each report with the monotonic clock as it reads it, so that `seen`
answers from the stamps, at any time after the fact.
"""

import os
import subprocess
import threading
import time


class WindowWatcher:
    def __init__(self, desktop):
        self._process = subprocess.Popen([os.path.join(desktop.tools_dir, 'e2e_window_watcher')], env=desktop.env,
                                         stdout=subprocess.PIPE, text=True, encoding='utf-8', errors='replace')
        desktop.processes.append(self._process)
        self._reports = []  # (stamp, what, window, rest)
        self._changed = threading.Condition()
        self._ready = False
        self._ended = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        with self._changed:
            if not self._changed.wait_for(lambda: self._ready or self._ended, 10) or not self._ready:
                raise RuntimeError('the window watcher did not start')

    def _read(self):
        for line in self._process.stdout:
            fields = line.rstrip('\n').split(' ', 3)
            with self._changed:
                if fields[1:2] == ['ready']:
                    self._ready = True
                elif len(fields) >= 3:
                    self._reports.append((float(fields[0]), fields[1], int(fields[2]),
                                          fields[3] if len(fields) > 3 else ''))
                self._changed.notify_all()
        with self._changed:
            self._ended = True
            self._changed.notify_all()

    def close(self):
        if self._process.poll() is None:
            self._process.kill()
        self._process.wait()

    def reports(self):
        """Every report so far: (stamp, what, window, rest), in order."""
        with self._changed:
            return list(self._reports)

    def seen(self, name, since, size=None, exact=True, timeout=60):
        """Seconds from `since` until a window of this name (a name that
        begins so when not `exact`) was shown (at `size`, when given), and
        the window: the stamp of the report that made it so, or `since`
        itself when it already was then."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                found = self._first_shown(name, since, size, exact)
                if found:
                    return found
                left = deadline - time.monotonic()
                if left <= 0 or self._ended:
                    raise RuntimeError('window %s never showed' % name)
                self._changed.wait(left)

    def _first_shown(self, name, since, size, exact):
        windows = {}  # window -> [name, shown, (width, height)]

        def matches(state):
            title, shown, dimensions = state
            if not shown or title is None:
                return False
            if size is not None and dimensions != tuple(size):
                return False
            return title == name if exact else title.startswith(name)

        def matching():
            return next((window for window, state in windows.items() if matches(state)), None)

        before = True
        for stamp, what, window, rest in self._reports:
            if before and stamp > since:
                # Everything up to `since` is known: whatever matched then
                # still matched at `since`.
                before = False
                earlier = matching()
                if earlier is not None:
                    return 0.0, earlier
            state = windows.setdefault(window, [None, False, None])
            if what == 'name':
                state[0] = rest
            elif what == 'size':
                state[2] = tuple(int(value) for value in rest.split())
            elif what in ('shown', 'hidden'):
                state[1] = what == 'shown'
            elif what == 'gone':
                del windows[window]
            if stamp > since and matches(state):
                return stamp - since, window
        if before:
            # Nothing was reported after `since`: what matched then matches
            # still.
            window = matching()
            if window is not None:
                return 0.0, window
        return None
