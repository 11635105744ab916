"""A private X desktop for end-to-end runs of the installed program.

Each run gets its own Xvfb display with openbox as window manager, its own
program folder (installed with `cmake --install`), its own runtime directory
(so the single-instance guard of other runs does not interfere) and its own
artefacts folder for screenshots and logs. Windows are found by their names,
with timeouts; input goes through xdotool as real key and mouse events.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

SCREEN = (1024, 768)


class Failure(Exception):
    pass


class Skip(Exception):
    """The run cannot take place on this machine (CTest shows it skipped)."""


def ere_escape(text):
    """Escapes the characters that are special in a POSIX extended regex."""
    return re.sub(r'([][.^$*+?(){}|\\])', r'\\\1', text)


class Desktop:
    def __init__(self, name, build_dir, artefacts_root, tools_dir, screen=None):
        self.name = name
        self.screen = screen or SCREEN
        self.build_dir = build_dir
        self.tools_dir = tools_dir
        self.artefacts = os.path.join(artefacts_root, name)
        shutil.rmtree(self.artefacts, ignore_errors=True)
        os.makedirs(self.artefacts)
        self.shots = 0
        self.tmp = tempfile.mkdtemp(prefix='qs-e2e-' + name + '-')
        self.folder = os.path.join(self.tmp, 'program')
        runtime = os.path.join(self.tmp, 'runtime')
        os.makedirs(runtime, mode=0o700)
        self.processes = []
        self.xvfb = self._start_xvfb()
        self.env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=runtime,
                        QT_QPA_PLATFORM='xcb', LANG='C.UTF-8', LC_ALL='C.UTF-8')
        self.env.pop('QT_SCALE_FACTOR', None)
        self.wm = subprocess.Popen(['openbox', '--sm-disable'], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._wait(lambda: self._wm_ready(), 10, 'the window manager')

    # --- the X server and the window manager -------------------------------

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write_end), '-screen', '0', '%dx%dx24' % self.screen,
             '-nolisten', 'tcp', '-noreset'],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b''
        with os.fdopen(read_end, 'rb') as pipe:
            while not number.endswith(b'\n'):
                chunk = pipe.read(1)
                if not chunk:
                    raise Failure('Xvfb did not start')
                number += chunk
        self.display = ':' + number.decode().strip()
        return xvfb

    def _wm_ready(self):
        result = subprocess.run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK'], env=self.env,
                                capture_output=True, text=True)
        return 'window id' in result.stdout

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        for process in (self.wm, self.xvfb):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # --- the program -------------------------------------------------------

    def install(self):
        subprocess.run(['cmake', '--install', self.build_dir, '--component', 'program-folder',
                        '--prefix', self.folder],
                       check=True, stdout=subprocess.DEVNULL)

    def start(self, label='program', wrapper=(), file_size_limit=None, runtime=None, environment=None,
              executable='qingsong'):
        """Starts the installed program: `executable`, the command line
        without a command, or `qingsong-windows` as the desktop entry starts
        it. `wrapper` runs it (for instance in
        a mount namespace of its own), `file_size_limit` caps the size of
        every file it writes, like a disk that is full; `runtime` gives it
        a runtime folder of its own; `environment` changes its environment
        (a value of None removes the variable)."""
        def limit():
            if file_size_limit is not None:
                import resource
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # fail the write instead
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
        log = open(os.path.join(self.artefacts, label + '.log'), 'ab')
        env = self.env if runtime is None else dict(self.env, XDG_RUNTIME_DIR=runtime)
        if environment:
            env = dict(env)
            for name, value in environment.items():
                if value is None:
                    env.pop(name, None)
                else:
                    env[name] = value
        process = subprocess.Popen(list(wrapper) + [os.path.join(self.folder, executable)], env=env,
                                   cwd=self.tmp, stdout=log, stderr=log, preexec_fn=limit)
        self.processes.append(process)
        return process

    def wait_exit(self, process, timeout=10):
        try:
            return process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure('the program did not end within %d s' % timeout)

    def records(self, password=None):
        """The record files as the records tool reads them (list of lines)."""
        command = [os.path.join(self.tools_dir, 'e2e_records'), 'show', self.folder]
        if password:
            command.append(password)
        result = subprocess.run(command, capture_output=True, text=True)
        return result.returncode, result.stdout.splitlines()

    # --- windows -----------------------------------------------------------

    def xdotool(self, *arguments, check=True):
        result = subprocess.run(['xdotool'] + [str(a) for a in arguments], env=self.env,
                                capture_output=True, text=True)
        if check and result.returncode != 0:
            raise Failure('xdotool %s: %s' % (' '.join(map(str, arguments)), result.stderr.strip()))
        return result.stdout

    def find(self, name, exact=True, pattern=None):
        if pattern is None:
            pattern = '^' + ere_escape(name) + ('$' if exact else '')
        out = self.xdotool('search', '--onlyvisible', '--name', pattern, check=False)
        return [int(w) for w in out.split()]

    def geometry(self, window):
        out = self.xdotool('getwindowgeometry', '--shell', window, check=False)
        values = dict(line.split('=', 1) for line in out.split() if '=' in line)
        if 'WIDTH' not in values:
            return None
        return tuple(int(values[k]) for k in ('X', 'Y', 'WIDTH', 'HEIGHT'))

    def _wait(self, condition, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            result = condition()
            if result:
                return result
            if time.monotonic() > deadline:
                raise Failure('timed out after %g s waiting for %s' % (timeout, what))
            time.sleep(0.05)

    def wait_window(self, name, size=None, exact=True, timeout=15, others=()):
        """The one visible window of this name (and, when given, full size)."""
        def ready():
            found = [w for w in self.find(name, exact) if w not in others]
            for window in found:
                geometry = self.geometry(window)
                if geometry and (size is None or geometry[2:] == size):
                    return window
            return None
        try:
            window = self._wait(ready, timeout, 'window "%s"%s' % (name, ' %dx%d' % size if size else ''))
        except Failure as failure:
            raise Failure('%s; on screen: %s' % (failure, self.describe()))
        self.settle(window)
        return window

    def describe(self):
        """The visible windows with their names and geometries."""
        return ', '.join('"%s" %s' % (self.xdotool('getwindowname', w, check=False).strip(), self.geometry(w))
                         for w in self.find(None, pattern='.'))

    def settle(self, window, timeout=5):
        """Waits until the window stops moving and changing size."""
        last = [None]

        def still():
            now = self.geometry(window)
            same = now == last[0]
            last[0] = now
            return same
        last[0] = self.geometry(window)
        time.sleep(0.1)
        self._wait(still, timeout, 'window %d to settle' % window)

    def wait_gone(self, window, timeout=10):
        self._wait(lambda: window not in self.find(None, pattern=''), timeout,
                   'window %d to go away' % window)

    def absent(self, name, exact=True):
        return not self.find(name, exact)

    def property(self, window, name):
        """The window's X property as xprop prints it ("NAME(TYPE) = value")."""
        return subprocess.run(['xprop', '-id', str(window), name], env=self.env,
                              capture_output=True, text=True).stdout.strip()

    def outer_geometry(self, window):
        """The window with the frame the window manager gave it. (xdotool
        adds the client's offset inside its frame to the position it gives.)"""
        info = subprocess.run(['xwininfo', '-id', str(window)], env=self.env, capture_output=True,
                              text=True).stdout
        values = dict(line.strip().split(':', 1) for line in info.splitlines() if ':' in line)
        x, y = int(values['Absolute upper-left X']), int(values['Absolute upper-left Y'])
        width, height = int(values['Width']), int(values['Height'])
        extents = self.property(window, '_NET_FRAME_EXTENTS')
        if '=' not in extents:
            return x, y, width, height
        left, right, top, bottom = (int(v) for v in extents.split('=', 1)[1].split(','))
        return x - left, y - top, width + left + right, height + top + bottom

    # --- input -------------------------------------------------------------

    def activate(self, window):
        self.xdotool('windowactivate', '--sync', window, check=False)
        self.xdotool('windowfocus', '--sync', window, check=False)

    def offer(self, text):
        """Puts the text on the clipboard for a paste (Ctrl+V). Typing
        characters outside the keyboard map is not reliable: xdotool remaps a
        spare key for each of them, and the program may read a key with the
        map of the next one."""
        helper = subprocess.Popen([os.path.join(self.tools_dir, 'e2e_clipboard'), 'set', text], env=self.env,
                                  stdout=subprocess.PIPE, text=True)
        self.processes.append(helper)
        if helper.stdout.readline().strip() != 'ready':
            raise Failure('could not put %r on the clipboard' % text)

    def key(self, *keys):
        self.input('key', '--delay', 30, *keys)

    def type(self, text):
        self.input('type', '--delay', 20, '--args', 1, text)

    def input(self, *arguments):
        """Sends input in one xdotool run that ends with a round trip to the
        server: input from separate runs may otherwise arrive out of order
        (a click landing after the typing meant for the box it selects).
        A window that the input itself closes (a dialog's last button) may
        be gone before the round trip ends: the input was delivered all the
        same, so that error alone is not a failure."""
        try:
            self.xdotool(*arguments, 'getmouselocation')
        except Failure as failure:
            if 'BadWindow' not in str(failure):
                raise

    def click(self, window, x, y, button=1, repeat=1, then=()):
        """Clicks at (x, y) of the window, then sends `then` (more xdotool
        commands, such as typing into the box clicked) in the same run."""
        self.input('mousemove', '--window', window, x, y, 'sleep', 0.05,
                   'click', '--repeat', repeat, '--delay', 80, button, *then)

    def answer(self, title, key='Return', others=(), timeout=15):
        """Waits for a message box, copies its title and text, answers it and
        returns the copied text."""
        box = self.wait_window(title, others=others, timeout=timeout)
        self.activate(box)
        text = self.box_text(box)
        self.shot('box-' + title)
        self.key(key)
        self.wait_gone(box)
        return text

    def box_text(self, box):
        """The text of a message box: Ctrl+C copies its title and text."""
        self.key('ctrl+c')
        time.sleep(0.1)
        result = subprocess.run([os.path.join(self.tools_dir, 'e2e_clipboard'), 'get'], env=self.env,
                                capture_output=True, text=True, timeout=10)
        return result.stdout

    # --- evidence ----------------------------------------------------------

    def shot(self, label):
        self.shots += 1
        path = os.path.join(self.artefacts, '%02d-%s.png' % (self.shots, re.sub(r'[/\\ ]', '_', label)))
        subprocess.run(['import', '-window', 'root', path], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path


def kill(process):
    process.send_signal(signal.SIGKILL)
    process.wait()
