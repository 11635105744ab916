"""The program on a Wayland desktop: weston, nested in the run's X server.

Asked for native Wayland (QT_QPA_PLATFORM=wayland), the program goes through
a first start, logs in, connects, records a day, opens the list and the
detail window, and ends through the exit question. The compositor places
every window itself, so where each one is comes from the compositor (its
scene graph, and its log of the program's requests for the transient
parents); every window must lie whole inside the screen, message boxes must
keep their titles and title bars and, like the detail window, have a
transient parent, the list is dragged by the compositor, the keyboard goes
back to the window that opened the detail window and 工时统计 when they
close, and the program prints no warning on the way (the effects would print one per step). With no platform asked for while a Wayland display is there, it
runs on the X server (XWayland on a real desktop): its login window is an X
window.

The steps are shared with the run under mutter (scenario_wayland_mutter.py),
which finds the windows in mutter's own log instead."""

import os
import re
import subprocess
import time

from desktop import Failure
from windows import (DETAIL, DETAIL_SIZE, LIST, LIST_SIZE, LOGIN, LOGIN_SIZE, MAIN, MAIN_PREFIX, give_hours_settings,
                     list_row)

SOCKET = 'wayland-qs-e2e'
OUTPUT = (1000, 740)  # the compositor's screen, inside the X server's 1024x768
# Quiet lines of the toolkit that have nothing to do with the program.
KNOWN = ('systemTrayWindowChanged',)
# On Wayland the toolkit draws the frame of a framed window itself, into the
# window's own surface: 3 pixels at the sides and bottom, a 30-pixel strip on
# top with the title and the buttons, the close button last on the right.
FRAME_LEFT, FRAME_TOP = 3, 30
CLOSE_BUTTON = (26, 6, 18, 18)  # from the surface's right edge: x back, y, width, height
MAIN_SIZE = (612, 492)          # 606x459 inside the frame
ACCOUNT_SIZE = (301, 159)       # 295x126 inside the frame
SPLASH_SIZE = (328, 176)
# The windows that are not message boxes, by their sizes on Wayland.
WINDOW_SIZES = (SPLASH_SIZE, LOGIN_SIZE, ACCOUNT_SIZE, MAIN_SIZE, LIST_SIZE, DETAIL_SIZE)
SETTLE = 0.4
OUTSIDE = (1020, 765)  # a point of the X server outside the compositor's window
PERSON = {'姓名编辑框': 'Wang', '公司名称编辑框': 'Qingsong Works', '公司地址编辑框': '8 Qingsong Road'}
DAY = {'上班时间编辑框': '08:00', '下班时间编辑框': '17:30', '加班开始编辑框': '18:00',
       '加班结束编辑框': '19:45', '工作备注编辑框': 'Checked line two (wayland)'}


class Window:
    """A window as the compositor has it: `key` tells one window from
    another, (x, y, width, height) is its surface on the compositor's screen."""

    def __init__(self, key, title, x, y, width, height):
        self.key, self.title = key, title
        self.x, self.y, self.width, self.height = x, y, width, height

    @property
    def size(self):
        return self.width, self.height

    def __repr__(self):
        return '%r %dx%d at %d,%d' % (self.title or self.key, self.width, self.height, self.x, self.y)


class Compositor:
    """A Wayland compositor nested in the X server: its X window shows its
    screen, and input sent to that window goes to the focused client."""

    name = ''

    def __init__(self, desktop):
        self.desktop = desktop
        self.env = dict(desktop.env, WAYLAND_DISPLAY=SOCKET)

    def wait_ready(self):
        socket = os.path.join(self.desktop.env['XDG_RUNTIME_DIR'], SOCKET)
        self.desktop._wait(lambda: os.path.exists(socket), 30, 'the compositor ' + self.name)
        self.x_window = self.desktop._wait(self.find_x_window, 30, "the compositor's window")
        time.sleep(1.0)
        self.desktop.activate(self.x_window)
        info = subprocess.run(['xwininfo', '-id', str(self.x_window)], env=self.desktop.env, capture_output=True,
                              text=True).stdout
        values = dict(line.strip().split(':', 1) for line in info.splitlines() if ':' in line)
        self.origin = int(values['Absolute upper-left X']), int(values['Absolute upper-left Y'])

    def find_x_window(self):
        """The compositor's window on the X server, once it is there."""
        clients = subprocess.run(['xprop', '-root', '_NET_CLIENT_LIST'], env=self.desktop.env,
                                 capture_output=True, text=True).stdout
        found = re.findall(r'0x[0-9a-f]+', clients)
        return int(found[0], 16) if len(found) == 1 else None

    def windows(self):
        raise NotImplementedError

    def titled(self):
        """Whether the compositor names its windows (else `Window.title` is None)."""
        return True

    def parents(self):
        """{window key: key of its transient parent}, or None where the
        compositor does not tell."""
        return None

    def wait_keyboard(self, window, timeout=5):
        """Until the window has the keyboard, where the compositor tells
        (else a moment for it to settle)."""
        time.sleep(SETTLE)


class Weston(Compositor):
    name = 'weston'

    def start(self):
        config = os.path.join(self.desktop.tmp, 'weston.ini')
        with open(config, 'w') as ini:
            ini.write('[core]\nidle-time=0\n[input-method]\npath=\n'
                      '[shell]\npanel-position=none\nbackground-color=0xff303030\n')
        log = open(os.path.join(self.desktop.artefacts, 'weston.log'), 'ab')
        # --debug offers the scene graph (weston-debug) that tells where each window is.
        weston = subprocess.Popen(['weston', '--config=' + config, '--backend=x11-backend.so', '--use-pixman',
                                   '--debug', '--socket=' + SOCKET, '--width=%d' % OUTPUT[0],
                                   '--height=%d' % OUTPUT[1]],
                                  env=self.desktop.env, stdout=log, stderr=log)
        self.desktop.processes.append(weston)
        self.wait_ready()
        # The requests of the clients, for the transient parents.
        self.proto = os.path.join(self.desktop.artefacts, 'weston-proto.log')
        with open(self.proto, 'wb') as log:
            self.desktop.processes.append(subprocess.Popen(['weston-debug', 'proto'], env=self.env, stdout=log,
                                                           stderr=subprocess.STDOUT))

    VIEW = re.compile(r"View \d+ \(role (?:xdg_toplevel|xdg_popup), PID \d+, surface ID (\d+), "
                      r"(?:top-level window '(.*)' of \S*|popup), (0x[0-9a-f]+)\)")
    POSITION = re.compile(r'position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)')

    def windows(self):
        graph = subprocess.run(['weston-debug', 'scene-graph'], env=self.env, capture_output=True, text=True,
                               timeout=10).stdout.splitlines()
        found = []
        for number, line in enumerate(graph):
            view = self.VIEW.search(line)
            if not view:
                continue
            position = next((self.POSITION.search(after) for after in graph[number + 1:number + 3]
                             if self.POSITION.search(after)), None)
            if position:
                x0, y0, x1, y1 = (int(v) for v in position.groups())
                found.append(Window(view.group(3) + '/' + view.group(1), view.group(2), x0, y0, x1 - x0, y1 - y0))
        return found


    XDG_SURFACE = re.compile(r'client (\S+) rq xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@(\d+), '
                             r'wl_surface@(\d+)\)')
    TOPLEVEL = re.compile(r'client (\S+) rq xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)')
    SET_PARENT = re.compile(r'client (\S+) rq xdg_toplevel@(\d+)\.set_parent\((?:xdg_toplevel@(\d+)|nil)\)')

    def parents(self):
        """From the requests of the program: the surface of each window's
        latest toplevel, and the surface of the toplevel it named as parent."""
        surfaces, toplevels, parent_of = {}, {}, {}
        with open(self.proto, encoding='utf-8', errors='replace') as log:
            for line in log:
                found = self.XDG_SURFACE.search(line)
                if found:
                    surfaces[found.group(1), found.group(2)] = found.group(3)
                    continue
                found = self.TOPLEVEL.search(line)
                if found:
                    surface = surfaces.get((found.group(1), found.group(2)))
                    toplevels[found.group(1), found.group(3)] = surface
                    parent_of.pop(surface, None)
                    continue
                found = self.SET_PARENT.search(line)
                if found:
                    surface = toplevels.get((found.group(1), found.group(2)))
                    parent = toplevels.get((found.group(1), found.group(3))) if found.group(3) else None
                    if parent is None:
                        parent_of.pop(surface, None)
                    else:
                        parent_of[surface] = parent
        windows = self.windows()
        key_of = {w.key.split('/')[1]: w.key for w in windows}
        return {w.key: key_of.get(parent_of[w.key.split('/')[1]], 'surface@' + parent_of[w.key.split('/')[1]])
                for w in windows if w.key.split('/')[1] in parent_of}


    KEYBOARD = re.compile(r'ev wl_keyboard@\d+\.(enter|leave)\(\d+, wl_surface@(\d+)')

    def keyboard(self):
        """The surface the keyboard was last given to, from the events the
        compositor sent (None after a leave)."""
        focus = None
        with open(self.proto, encoding='utf-8', errors='replace') as log:
            for found in map(self.KEYBOARD.search, log):
                if found:
                    focus = found.group(2) if found.group(1) == 'enter' else None
        return focus

    def wait_keyboard(self, window, timeout=5):
        surface = window.key.split('/')[1]
        self.desktop._wait(lambda: self.keyboard() == surface, timeout,
                           'the keyboard to come back to %s on %s (it is on surface %s)' % (
                               window, self.name, self.keyboard()))
        time.sleep(0.1)


class Native:
    """The program on native Wayland, its windows found through the compositor."""

    def __init__(self, desktop, compositor):
        self.desktop = desktop
        self.compositor = compositor
        self.shown = []   # every window waited for, for the report
        self.started = time.monotonic()

    def start(self, label):
        return self.desktop.start(label=label, environment={'QT_QPA_PLATFORM': 'wayland',
                                                            'WAYLAND_DISPLAY': SOCKET})

    def wait(self, title, size=None, timeout=20):
        """The window of this title (and size, when given) once the compositor
        has placed it and it has stopped changing; it must lie whole inside
        the screen. A compositor that does not name windows gives the newest
        window that is not one of those waited for before."""
        last = [None]

        def placed():
            now = [w for w in self.compositor.windows() if self.matches(w, title, size)]
            window = now[-1] if now else None
            state = (window.key, window.x, window.y, window.size) if window else None
            same = state is not None and state == last[0]
            last[0] = state
            return window if same else None

        def polled():
            window = placed()
            if window is None:
                time.sleep(SETTLE)
            return window
        try:
            window = self.desktop._wait(polled, timeout, 'window "%s"%s on %s' % (
                title, ' %dx%d' % size if size else '', self.compositor.name))
        except Failure as failure:
            raise Failure('%s; the compositor has: %s' % (failure, self.compositor.windows()))
        self.inside(window)
        self.shown.append(window)
        print('%6.1f s  %s' % (time.monotonic() - self.started, window), flush=True)
        return window

    def matches(self, window, title, size):
        if size is not None and window.size != size:
            return False
        if self.compositor.titled():
            return window.title is not None and (window.title == title or
                                                 title.endswith('*') and window.title.startswith(title[:-1]))
        if size is None and window.size in WINDOW_SIZES:
            return False  # a box is waited for without a size
        return window.key not in [w.key for w in self.shown] and window.width > 1

    def wait_moved(self, window, timeout=10):
        """The same window once it has moved and come to rest."""
        last = [None]

        def moved():
            now = next((w for w in self.compositor.windows() if w.key == window.key), None)
            if now is None or (now.x, now.y) == (window.x, window.y):
                return None
            same = last[0] is not None and (now.x, now.y, now.size) == (last[0].x, last[0].y, last[0].size)
            last[0] = now
            if not same:
                time.sleep(SETTLE)
            return now if same else None
        window = self.desktop._wait(moved, timeout, '%s to move' % (window,))
        self.inside(window)
        return window

    def inside(self, window):
        if window.x < 0 or window.y < 0 or window.x + window.width > OUTPUT[0] or \
                window.y + window.height > OUTPUT[1]:
            raise Failure('on %s the window %s runs off the %dx%d screen' % (self.compositor.name, window,
                                                                            OUTPUT[0], OUTPUT[1]))

    def all_inside(self):
        for window in self.compositor.windows():
            self.inside(window)

    def wait_gone(self, window, timeout=10):
        """Until the window is gone. (weston may give a later window the
        same key, but hardly at the same place with the same title.)"""
        same = lambda w: (w.key, w.title, w.x, w.y, w.size) == (window.key, window.title, window.x, window.y,
                                                                  window.size)
        self.desktop._wait(lambda: not any(same(w) for w in self.compositor.windows()), timeout,
                           '%s to go away' % (window,))

    def point(self, window, x, y, framed=False):
        """Screen coordinates of (x, y) inside the window's own area."""
        left, top = (FRAME_LEFT, FRAME_TOP) if framed else (0, 0)
        return (self.compositor.origin[0] + window.x + left + x, self.compositor.origin[1] + window.y + top + y)

    def pointer_to(self, window, x, y, framed=False):
        """xdotool commands that put the pointer on (x, y) of the window.
        weston's X11 backend takes the pointer's place from the X server
        only when it enters its window, and moves it by the differences of
        later motions from there: the pointer leaves the window first."""
        return ('mousemove', OUTSIDE[0], OUTSIDE[1], 'sleep', 0.05,
                'mousemove', *self.point(window, x, y, framed), 'sleep', 0.1)

    def click(self, window, x, y, framed=False, repeat=1, then=()):
        self.desktop.input(*self.pointer_to(window, x, y, framed), 'click', '--repeat', repeat, '--delay', 80, 1,
                           *then)

    def fill(self, window, places, values, framed=False):
        for name, text in values.items():
            self.click(window, *places[name], framed=framed,
                       then=('key', '--delay', 30, 'ctrl+a', 'BackSpace', 'type', '--delay', 20, '--args', 1, text))

    def shot(self, label):
        """A screenshot, quickly compressed (mutter's shaded background
        takes seconds at the usual level)."""
        self.desktop.shots += 1
        path = os.path.join(self.desktop.artefacts, '%02d-%s-%s.png' % (
            self.desktop.shots, self.compositor.name, re.sub(r'[/\\ ]', '_', label)))
        subprocess.run(['import', '-window', 'root', '-define', 'png:compression-level=1', path],
                       env=self.desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def expect_title_bar(self, window, picture):
        """The toolkit's frame is drawn: its close button shows strokes in
        the strip above the window's own area (dark on an active window,
        grey on an inactive one), where a box without a frame has its plain
        background."""
        back, top, width, height = CLOSE_BUTTON
        left = self.compositor.origin[0] + window.x + window.width - back
        upper = self.compositor.origin[1] + window.y + top
        contrast = subprocess.run(['convert', picture, '-crop', '%dx%d+%d+%d' % (width, height, left, upper),
                                   '+repage', '-colorspace', 'gray', '-format', '%[fx:int(255*(maxima-minima))]',
                                   'info:'], capture_output=True, text=True, env=self.desktop.env).stdout
        if not contrast.strip().isdigit() or int(contrast) < 25:
            raise Failure('on %s the window %s has no title bar (no close button in its top strip: contrast %s)' %
                          (self.compositor.name, window, contrast.strip()))

    def expect_parent(self, window, parent=None):
        """The window has a transient parent (the given one, if any): the
        compositor keeps it above that window and may centre it there."""
        parents = self.compositor.parents()
        if parents is None:
            return
        if window.key not in parents:
            raise Failure('on %s the window %s has no transient parent' % (self.compositor.name, window))
        if parent is not None and parents[window.key] != parent.key:
            raise Failure('on %s the window %s has the transient parent %s, not %s' % (
                self.compositor.name, window, parents[window.key], parent))

    def answer_box(self, title, key='Return'):
        """A message box: placed inside the screen, named, with its title
        bar and a transient parent; answered by a key. A compositor under
        load may map the box before it gives it the keyboard, and then the
        key reaches no window: a box still there seconds later is given the
        key again (the same box, so no later box is answered by it)."""
        box = self.wait(title)
        self.expect_parent(box)
        self.desktop.activate(self.compositor.x_window)
        self.expect_title_bar(box, self.shot('box-' + title))
        for attempt in range(3):
            self.desktop.key(key)
            try:
                self.wait_gone(box, timeout=5 if attempt < 2 else 10)
                return box
            except Failure:
                if attempt == 2:
                    raise
                self.desktop.activate(self.compositor.x_window)
        return box


def expect_records(desktop, compositor):
    code, lines = desktop.records('rowan')
    today = time.strftime('%Y年%-m月%-d日')
    fields = ['上班时间编辑框', '下班时间编辑框', '加班开始编辑框', '加班结束编辑框', '工作备注编辑框']
    person = [PERSON['姓名编辑框'], PERSON['公司名称编辑框'], PERSON['公司地址编辑框'], today, today]
    wanted = ['records 1', '\t'.join(person + [DAY[f] for f in fields]), 'users 1', 'user rowan',
              'password matches']
    if code != 0 or lines != wanted:
        raise Failure('on %s the record files hold:\n%s\nexpected:\n%s' % (compositor.name, '\n'.join(lines),
                                                                          '\n'.join(wanted)))


def expect_quiet(desktop, label, compositor):
    with open(os.path.join(desktop.artefacts, label + '.log'), encoding='utf-8', errors='replace') as log:
        complaints = [line for line in log.read().splitlines() if line and not any(k in line for k in KNOWN)]
    if complaints:
        raise Failure('on %s the program printed:\n%s' % (compositor.name, '\n'.join(complaints[:20])))


def drag_list(native, window):
    """The list is dragged by its background, towards the middle of the
    screen: the compositor moves it."""
    dx = 60 if window.x + window.width / 2 < OUTPUT[0] / 2 else -60
    dy = 40 if window.y + window.height / 2 < OUTPUT[1] / 2 else -40
    start = native.point(window, 300, 8)
    native.desktop.input(*native.pointer_to(window, 300, 8), 'mousedown', 1, 'sleep', 0.1,
                         'mousemove', start[0] + dx // 3, start[1] + dy // 3, 'sleep', 0.1,
                         'mousemove', start[0] + dx, start[1] + dy, 'sleep', 0.1, 'mouseup', 1)
    moved = native.wait_moved(window)
    if (moved.x - window.x, moved.y - window.y) != (dx, dy):
        raise Failure('on %s the list was dragged from %s to %s, not by %d, %d' % (
            native.compositor.name, window, moved, dx, dy))
    return moved


def smoke(desktop, compositor, label='native', drag=True):
    """First start, login, connect, a day recorded, list, detail, the exit
    question: each window inside the screen, the program quiet."""
    give_hours_settings(desktop)
    native = Native(desktop, compositor)
    program = native.start(label)
    native.answer_box('错误')
    native.answer_box('错误')
    account = native.wait('用户密码设置', ACCOUNT_SIZE)
    native.shot('account-window')
    desktop.key('Escape')
    native.wait_gone(account)
    native.answer_box('数据库 安装\\恢复')

    login = native.wait(LOGIN, LOGIN_SIZE)
    native.shot('login')
    desktop.type('rowan')
    desktop.key('Tab')
    desktop.type('rowan')
    desktop.key('Tab', 'space')  # 登录
    main = native.wait(MAIN_PREFIX + '*', MAIN_SIZE)
    native.wait_gone(login)
    native.shot('main')

    desktop.key('F5')
    native.answer_box('信息：')  # the work log is empty: a new record is begun
    native.fill(main, MAIN, dict(PERSON, **DAY), framed=True)
    native.shot('main-filled')
    native.click(main, *MAIN['添加按钮'], framed=True)
    native.answer_box('确认添加')

    native.click(main, *MAIN['列表'], framed=True)
    window = native.wait(LIST, LIST_SIZE)
    native.wait_gone(main)
    time.sleep(0.5)  # the list is filled once shown
    native.shot('list')
    if drag:
        window = drag_list(native, window)
    native.click(window, *list_row(1))
    native.click(window, *list_row(1), repeat=2)
    detail = native.wait(LIST, DETAIL_SIZE)
    native.expect_parent(detail, window)
    native.all_inside()
    native.shot('detail')
    native.click(detail, *DETAIL['工作备注编辑框'])
    desktop.key('Escape')  # browsing: closes without a question
    native.wait_gone(detail)
    # The keyboard goes back to the list, without a click: Esc closes it.
    compositor.wait_keyboard(window)
    desktop.key('Escape')  # the list goes, the main window comes back
    main = native.wait(MAIN_PREFIX + '*', MAIN_SIZE)
    native.shot('main-again')

    # 工时统计 closed by the close button of its title bar gives the keyboard
    # back to the main window: Ctrl+F4 there asks the exit question.
    compositor.wait_keyboard(main)
    desktop.key('ctrl+t')
    hours = native.wait('工时统计')
    native.shot('hours')
    back, top, width, height = CLOSE_BUTTON
    native.click(hours, hours.width - back + width // 2, top + height // 2)
    native.wait_gone(hours)
    compositor.wait_keyboard(main)

    desktop.key('ctrl+F4')
    native.answer_box('退出软件')
    code = desktop.wait_exit(program, 20)
    if code != 0:
        raise Failure('on %s the program ended with code %d' % (compositor.name, code))
    expect_records(desktop, compositor)
    expect_quiet(desktop, label, compositor)
    print('%s: %s' % (compositor.name, '; '.join(repr(w) for w in native.shown)))


def run(desktop):
    weston = Weston(desktop)
    weston.start()
    smoke(desktop, weston)

    chosen = desktop.start(label='default', environment={'QT_QPA_PLATFORM': None, 'WAYLAND_DISPLAY': SOCKET})
    desktop.wait_window(LOGIN, LOGIN_SIZE)  # an X window: the program chose X11
    desktop.shot('default-platform')
    chosen.kill()
    chosen.wait()
