"""The windows on scaled screens: the program at QT_SCALE_FACTOR 1.25, 1.5,
1.75 and 2 logs in, shows a record, the list and the detail window, each at
its design size times the scale and inside the screen, with a screenshot of
each (run with --keep to look at them)."""

import os
import subprocess
import time

from desktop import Failure
from windows import DETAIL, LIST, LOGIN, MAIN, MAIN_PREFIX, expect, list_row, log_in_at_scale

SCREEN = (1600, 1200)
SCALES = ('1.25', '1.5', '1.75', '2')


def run(desktop):
    subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'make', desktop.folder, '3'], check=True)
    for scale in SCALES:
        one_scale(desktop, scale, float(scale))


def one_scale(desktop, label, s):
    def at(point):
        return round(point[0] * s), round(point[1] * s)

    def expect_inside(window, size, what):
        x, y, width, height = desktop.outer_geometry(window)
        client = desktop.geometry(window)[2:]
        wanted = (round(size[0] * s), round(size[1] * s))
        if abs(client[0] - wanted[0]) > 1 or abs(client[1] - wanted[1]) > 1:
            raise Failure('%s at %s is %dx%d, not %dx%d' % ((what, label) + tuple(client) + wanted))
        if x < 0 or y < 0 or x + width > SCREEN[0] or y + height > SCREEN[1]:
            raise Failure('%s at %s leaves the screen: %dx%d at %d,%d' % (what, label, width, height, x, y))

    program = desktop.start(label='program-' + label, environment={'QT_SCALE_FACTOR': label})
    login = desktop.wait_window(LOGIN)
    expect_inside(login, (300, 152), 'the login window')
    main = log_in_at_scale(desktop, login, s)
    expect_inside(main, (606, 459), 'the main window')
    desktop.shot('main-' + label)

    desktop.click(main, *at(MAIN['列表']))
    window = desktop.wait_window(LIST)
    desktop.wait_gone(main)
    expect_inside(window, (599, 380), 'the list window')
    desktop.shot('list-' + label)

    desktop.click(window, *at(list_row(2)))
    desktop.click(window, *at(list_row(2)), repeat=2)
    detail = desktop.wait_window(LIST, others=(window,))
    time.sleep(0.5)
    expect_inside(detail, (612, 488), 'the detail window')
    desktop.shot('detail-' + label)
    desktop.click(detail, *at(DETAIL['关闭按钮']))
    desktop.wait_gone(detail)

    desktop.activate(window)
    desktop.key('Escape')
    desktop.wait_gone(window)
    main = desktop.wait_window(MAIN_PREFIX, exact=False)
    time.sleep(1.0)
    desktop.activate(main)
    desktop.key('ctrl+F4')
    expect(desktop.answer('退出软件'), '退出软件\n你要退出 “青松记事簿  V1.1”吗？')
    code = desktop.wait_exit(program)
    if code != 0:
        raise Failure('the program ended with code %d at %s' % (code, label))
