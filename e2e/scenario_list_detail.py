"""The list and the detail window as a user meets them on a real desktop:
the effects take the time they were made for, the list keeps its header
when it regains the focus, the main window comes back on the record last
chosen in the list, Tab follows the layout, a long paste is kept cut
to the field, a damaged record is told as such, the longest work date shows
whole, and the login window ends at full size on a loaded machine."""

import os
import sqlite3
import subprocess
import sys
import time

from desktop import Failure, kill
from windows import (DETAIL, LIST, LIST_SIZE, DETAIL_SIZE, LOGIN, LOGIN_SIZE, MAIN, close_list, connect,
                     detail_new_record, expect, list_row, log_in, open_list, quit_program)

RECORDS = 360          # work dates 2010-01-01 to 2010-12-26
NOTES_WIDTH = 512      # bytes of 工作备注
LONG_NOTES = '整理报表' * 92 + '工作a'   # 741 GBK bytes


def clipboard(desktop):
    result = subprocess.run([os.path.join(desktop.tools_dir, 'e2e_clipboard'), 'get'], env=desktop.env,
                            capture_output=True, text=True, timeout=10)
    return result.stdout


def copy_box(desktop, window, x, y):
    """The text of an edit box: click into it, select all, copy."""
    desktop.click(window, x, y, then=('key', '--delay', 30, 'ctrl+a', 'ctrl+c'))
    time.sleep(0.2)
    return clipboard(desktop)


def login_under_load(desktop):
    """Busy processes on every core while the login window is revealed: it
    must still end at its full size and stay there."""
    burners = [subprocess.Popen([sys.executable, '-c', 'while True: pass']) for _ in range(4)]
    try:
        for attempt in range(3):
            program = desktop.start(label='loaded-%d' % attempt)
            login = desktop.wait_window(LOGIN, LOGIN_SIZE, timeout=30)
            time.sleep(1.5)
            geometry = desktop.geometry(login)
            if geometry is None or geometry[2:] != LOGIN_SIZE:
                raise Failure('under load the login window ended at %s' % (geometry,))
            kill(program)
            desktop.wait_gone(login)
    finally:
        for burner in burners:
            burner.kill()
            burner.wait()


def poll_geometry(desktop, window_of, done, timeout=10):
    """Samples (time, geometry) of a window as fast as xdotool allows until
    `done(geometry)` holds (geometry None: the window is gone)."""
    samples = []
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        window = window_of()
        geometry = desktop.geometry(window) if window else None
        samples.append((time.monotonic(), geometry))
        if done(geometry):
            return samples
    raise Failure('the list window did not finish its effect: %s' % samples[-3:])


def per_step_ms(samples, progress, steps_to_end):
    """Milliseconds per effect step between the first sample caught in the
    middle of the effect and its end (the last sample). `progress` gives a
    sample's position, `steps_to_end` the steps left from it. A fast effect
    shows no middle sample at all and is reported as 0."""
    middle = [(t, g) for t, g in samples[:-1] if g is not None and progress(g) is not None]
    if not middle:
        return 0.0
    t, g = middle[0]
    return (samples[-1][0] - t) * 1000 / max(1, steps_to_end(progress(g)))


def measure_reveal(desktop, main):
    """The list grows 25 pixels a step; steps with a height wait a tick."""
    desktop.click(main, *MAIN['列表'])
    found = []

    def window_of():
        if not found:
            found.extend(desktop.find(LIST))
        return found[0] if found else None
    samples = poll_geometry(desktop, window_of, lambda g: g is not None and g[2:] == LIST_SIZE)
    width = lambda g: g[2] if 0 < g[2] < LIST_SIZE[0] else None
    step = per_step_ms(samples, width, lambda w: (LIST_SIZE[0] - w) // 25)
    window = desktop.wait_window(LIST, LIST_SIZE)
    desktop.wait_gone(main)
    return window, step


def measure_slide(desktop, window):
    """The list leaves upwards 25 pixels a step, a tick each, then goes."""
    desktop.activate(window)
    start_top = desktop.geometry(window)[1]
    desktop.key('Escape')
    samples = poll_geometry(desktop, lambda: window if window in desktop.find(None, pattern='') else None,
                            lambda g: g is None)
    top = lambda g: g[1] if g[1] != start_top else None
    return per_step_ms(samples, top, lambda y: (y + LIST_SIZE[1]) // 25 + 1)


def open_detail_on(desktop, window, row):
    desktop.click(window, *list_row(row))
    desktop.click(window, *list_row(row), repeat=2)
    return desktop.wait_window(LIST, DETAIL_SIZE)


def close_detail(desktop, detail):
    desktop.activate(detail)
    desktop.key('Escape')
    desktop.wait_gone(detail)


def date_cell_ink_width(desktop, window, row_y):
    """The width of the dark pixels in the work-date cell at row_y (window
    coordinates), measured on a screenshot."""
    x, y = desktop.geometry(window)[:2]
    path = desktop.shot('date-cell')
    left = x + 9 + 1 + 50 + 1
    trim = subprocess.run(['convert', path, '-crop', '97x14+%d+%d' % (left, y + row_y - 7), '+repage',
                           '-colorspace', 'gray', '-threshold', '50%', '-format', '%@', 'info:'],
                          capture_output=True, text=True, env=desktop.env).stdout
    return int(trim.split('x')[0]) if 'x' in trim else 0


def run(desktop):
    subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'make', desktop.folder, str(RECORDS)],
                   check=True)
    database = sqlite3.connect(os.path.join(desktop.folder, 'MRK.edb'))
    database.execute('UPDATE records SET payload = zeroblob(64) WHERE id = (SELECT min(id) + 1 FROM records)')
    database.commit()
    database.close()

    login_under_load(desktop)

    program = desktop.start()
    main = log_in(desktop, desktop.wait_window(LOGIN, LOGIN_SIZE))
    connect(desktop, main)
    time.sleep(0.5)

    # The reveal grows the list in 24 steps; the 15 in which it has a height
    # wait one tick (15.625 ms) each, about 230 ms in all. While a 1 ms wait
    # lasted 1 ms, it was over in 25 to 45 ms and never caught half-way.
    window, step = measure_reveal(desktop, main)
    print('list reveal on screen: %.1f ms a step, about %.0f ms in all' % (step, step * 15))
    if step < 10:
        raise Failure('the reveal took %.1f ms a step: it was not seen' % step)
    time.sleep(0.5)  # the list is filled after the reveal

    # Row 3, its detail window: Tab from 加班开始 goes on to 加班结束.
    detail = open_detail_on(desktop, window, 3)
    desktop.click(detail, 533, 120, then=('key', '--delay', 30, 'Tab', 'ctrl+a', 'ctrl+c'))
    time.sleep(0.2)
    expect(clipboard(desktop), '21:00', 'the box after 加班开始编辑框')
    close_detail(desktop, detail)
    time.sleep(0.5)
    # Back in the list, the header still shows record 3, not record 1.
    expect(copy_box(desktop, window, 203 + 193, 53 + 10), '广州市天河区青松路 2 号', 'the header after the detail window')
    desktop.shot('list-after-detail')
    # A click on the title strip, then Esc: the main window comes back on
    # record 3, the record last chosen, whatever was clicked in the list.
    desktop.click(window, 300, 10)
    main = close_list(desktop, window)
    expect(copy_box(desktop, main, *MAIN['公司地址编辑框']), '广州市天河区青松路 2 号', 'the main window after the list')
    window = open_list(desktop, main)
    time.sleep(0.5)  # the list is filled after the reveal

    # Row 2 is damaged: the detail window says so, and 修改 asks first.
    detail = open_detail_on(desktop, window, 2)
    desktop.shot('detail-damaged')
    desktop.click(detail, *DETAIL['修改按钮'])
    text = desktop.answer('记录已损坏', key='Escape')
    if not text.startswith('记录已损坏\n第0002条记录已损坏，无法读取。'):
        raise Failure('the damaged record was not told: %r' % text)

    # A paste of 741 bytes into the notes of a new record is kept, cut to
    # the field's 512 bytes on a character boundary.
    detail_new_record(desktop, detail)
    time.sleep(0.3)
    desktop.offer(LONG_NOTES)
    desktop.click(detail, *DETAIL['工作备注编辑框'], then=('key', 'ctrl+v'))
    time.sleep(0.5)
    desktop.shot('paste-notice')
    desktop.click(detail, *DETAIL['添加按钮'])
    desktop.answer('确认添加')
    expect(desktop.answer('信息'), '信息\n添加成功！')
    close_detail(desktop, detail)
    code, lines = desktop.records()
    last = lines[RECORDS + 1].split('\t')[9]
    expect(last, LONG_NOTES.encode('gbk')[:NOTES_WIDTH].decode('gbk'), 'the pasted notes')

    # The longest work dates (2010年12月2x日) show whole in their column.
    desktop.activate(window)
    desktop.click(window, *list_row(1), then=('key', '--delay', 30, 'End'))
    time.sleep(0.5)
    widths = [date_cell_ink_width(desktop, window, 97 + 14 * 18 + 9 - k * 18) for k in range(1, 4)]
    print('work-date ink widths: %s' % widths)
    # The whole date is 90 pixels of ink; cut to "2010年12月2…" it was 84.
    if min(widths) < 88:
        raise Failure('a work date is cut off in its column: ink widths %s' % widths)
    desktop.shot('list-end')

    # The slide moves the list up in 24 steps of one tick each: about 375 ms.
    step = measure_slide(desktop, window)
    print('list slide on screen: %.1f ms a step, about %.0f ms in all' % (step, step * 24))
    if step < 10:
        raise Failure('the slide took %.1f ms a step: it was not seen' % step)
    main = desktop.wait_window('青松记事簿  V1.1 [今天是：', exact=False)
    time.sleep(1.0)
    quit_program(desktop, program, main)
