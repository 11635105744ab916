"""Every window of the 工具 menu inside the work area: on a screen of
1024x768 with a desktop panel of 28 px along its bottom (a dock window that
reserves its height with _NET_WM_STRUT), the program logs in, connects, and
opens 工时统计, 节假日 (and its file dialog), 导出, 导入, 转到 and 从备份恢复
one after the other: each lies with its frame inside the work area the
window manager gives (_NET_WORKAREA), with a screenshot of each (run with
--keep to look at them). scenario_work_area_scaled runs the same at scale
1.25 on 1366x768."""

import os
import subprocess
import time

from desktop import Failure
from windows import LOGIN, give_hours_settings, log_in_at_scale, quit_program

SCREEN = (1024, 768)
PANEL = 28

# (what, how it is opened from the main window, its title)
WINDOWS = (
    ('工时统计', ('ctrl+t',), '工时统计'),
    ('节假日', ('alt+t', 'Down', 'Return'), '节假日'),
    ('导出', ('ctrl+e',), '导出工作记录'),
    ('导入', ('ctrl+i',), '导入工作记录'),
    ('转到', ('ctrl+g',), '转到'),
    ('从备份恢复', ('alt+t',) + ('Down',) * 7 + ('Return',), '从备份恢复'),
)
HOLIDAYS_FILE_DIALOG = '选择节假日安排文件'


def run(desktop):
    check_work_area(desktop, '', 1.0)


def start_panel(desktop):
    panel = subprocess.Popen([os.path.join(desktop.tools_dir, 'e2e_panel'), str(PANEL)], env=desktop.env,
                             stdout=subprocess.PIPE, text=True)
    desktop.processes.append(panel)
    if panel.stdout.readline().strip() != 'ready':
        raise Failure('the panel did not take its place at the bottom of the screen')


def work_area(desktop):
    """The work area the window manager gives: x, y, width, height."""
    out = subprocess.run(['xprop', '-root', '_NET_WORKAREA'], env=desktop.env, capture_output=True,
                         text=True).stdout
    if '=' not in out:
        raise Failure('the window manager gives no work area: %r' % out)
    return tuple(int(v) for v in out.split('=', 1)[1].split(',')[:4])


def check_work_area(desktop, scale_label, s):
    subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'make', desktop.folder, '3'], check=True)
    start_panel(desktop)
    area = work_area(desktop)
    wanted = (0, 0, desktop.screen[0], desktop.screen[1] - PANEL)
    if area != wanted:
        raise Failure('the work area is %s, not %s' % (area, wanted))
    label = scale_label or '1'

    def expect_inside(window, what):
        x, y, width, height = desktop.outer_geometry(window)
        if x < area[0] or y < area[1] or x + width > area[0] + area[2] or y + height > area[1] + area[3]:
            raise Failure('%s at scale %s leaves the work area %s: %dx%d at %d,%d' %
                          (what, label, area, width, height, x, y))

    give_hours_settings(desktop)
    environment = {'QT_SCALE_FACTOR': scale_label} if scale_label else None
    program = desktop.start(label='program-' + label, environment=environment)
    main = log_in_at_scale(desktop, desktop.wait_window(LOGIN), s)
    expect_inside(main, 'the main window')

    for what, keys, title in WINDOWS:
        desktop.activate(main)
        desktop.key(*keys)
        window = desktop.wait_window(title)
        time.sleep(0.3)
        desktop.shot('%s-%s' % (what, label))
        expect_inside(window, what)
        if what == '节假日':
            # 导入安排…, the button at the right end of the window's top row.
            width = desktop.geometry(window)[2]
            desktop.click(window, width - round(45 * s), round(22 * s))
            dialog = desktop.wait_window(HOLIDAYS_FILE_DIALOG)
            time.sleep(0.3)
            desktop.shot('节假日-file-dialog-%s' % label)
            expect_inside(dialog, 'the file dialog of 节假日')
            desktop.activate(dialog)
            desktop.key('Escape')
            desktop.wait_gone(dialog)
        desktop.activate(window)
        desktop.key('Escape')
        desktop.wait_gone(window)

    quit_program(desktop, program, main)
