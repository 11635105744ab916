"""A record deleted by mistake and found again: go to record 5 with Ctrl+G,
delete it (a backup is taken first), restore that backup from the tools
menu, and find the record again in the list with Ctrl+F; the main window
then steps on from the record found."""

import os
import subprocess
import time

from desktop import Failure
from windows import MAIN, close_list, connect, expect, open_list, quit_program, start_and_log_in

RESTORE = '从备份恢复'


def box_text_of(desktop, main, name):
    """The text of one of the main window's edit boxes, copied by Ctrl+C."""
    desktop.click(main, *MAIN[name], then=('key', '--delay', 30, 'ctrl+a', 'ctrl+c'))
    time.sleep(0.2)
    result = subprocess.run([os.path.join(desktop.tools_dir, 'e2e_clipboard'), 'get'], env=desktop.env,
                            capture_output=True, text=True, timeout=10)
    return result.stdout


def record_count(desktop):
    code, lines = desktop.records('rowan')
    if code != 0:
        raise Failure('the record files do not open:\n%s' % '\n'.join(lines))
    return lines[0]


def run(desktop):
    subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'make', desktop.folder, '12'], check=True)
    program, main = start_and_log_in(desktop)
    connect(desktop, main)
    time.sleep(0.5)

    desktop.key('ctrl+g')
    go_to = desktop.wait_window('转到')
    desktop.type('5')
    desktop.key('Return')
    desktop.wait_gone(go_to)
    expect(box_text_of(desktop, main, '公司地址编辑框'), '广州市天河区青松路 4 号', 'record 5 shown')
    desktop.shot('main-record-5')

    desktop.click(main, *MAIN['删除按钮'])
    expect(desktop.answer('确认？'), '确认？\n你确定删除这条记录吗？')
    time.sleep(0.3)
    expect(record_count(desktop), 'records 11', 'after the delete')

    # 工具 → 从备份恢复… (seven steps down, past the separator)
    desktop.activate(main)
    desktop.key('alt+t')
    time.sleep(0.3)
    desktop.key('Down', 'Down', 'Down', 'Down', 'Down', 'Down', 'Down', 'Return')
    restore = desktop.wait_window(RESTORE)
    time.sleep(1.0)  # every backup checked
    desktop.shot('restore-window')
    desktop.key('alt+r')
    question = desktop.answer(RESTORE, others=(restore,))
    if not question.startswith(RESTORE + '\n用 ') or '当前的记录文件会先另存为一个备份' not in question:
        raise Failure('unexpected restore question %r' % question)
    done = desktop.answer(RESTORE, others=(restore,))
    if '已用' not in done:
        raise Failure('unexpected restore message %r' % done)
    desktop.wait_gone(restore)
    time.sleep(0.5)
    desktop.shot('main-after-restore')
    expect(record_count(desktop), 'records 12', 'after the restore')
    expect(box_text_of(desktop, main, '公司地址编辑框'), '广州市天河区青松路 0 号', 'record 1 shown')

    window = open_list(desktop, main)
    desktop.activate(window)
    desktop.key('ctrl+f')
    time.sleep(0.2)
    desktop.offer('2010年1月5日')
    desktop.key('ctrl+v', 'Return')
    time.sleep(0.3)
    desktop.shot('list-found')
    # The keyboard stays in the find field: Esc closes the bar and gives the
    # keyboard to the list, a second Esc closes the list.
    desktop.key('Escape')
    time.sleep(0.2)
    main = close_list(desktop, window)
    # The record found is the current one and shown: the next is record 6.
    expect(box_text_of(desktop, main, '公司地址编辑框'), '广州市天河区青松路 4 号', 'the record found')
    desktop.click(main, *MAIN['下一条按钮'])
    time.sleep(0.2)
    expect(box_text_of(desktop, main, '公司地址编辑框'), '广州市天河区青松路 5 号', 'the record after the one found')
    quit_program(desktop, program, main)

    backups = sorted(os.listdir(os.path.join(desktop.folder, 'backups')))
    if len(backups) < 2:
        raise Failure('expected the backup before the delete and the one the restore kept, found %s' % backups)
