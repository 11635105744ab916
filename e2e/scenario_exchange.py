"""Export and import on a real desktop: 导出… (Ctrl+E, pressed with the caret
in the name box, whose own binding of the keys on X11 must not win) on the
shown record writes that month as a workbook with the dialog's default
button; 导入…
(Ctrl+I) reads a CSV chosen in the file dialog, shows its preview and
appends its rows after the records already there."""

import glob
import os
import subprocess
import time

from desktop import Failure
from windows import connect, expect, quit_program, start_and_log_in

EXPORT = '导出工作记录'
IMPORT = '导入工作记录'
IMPORT_SIZE = (900, 600)
CHOOSE_FILE = (740, 22)    # 选择文件…, window-relative centres
IMPORT_BUTTON = (763, 577)  # 导入

CSV = ('\ufeff姓名,公司名称,公司地址,入厂时间,上班日期,上班时间,下班时间,加班开始,加班结束,工作备注,时间\r\n'
       '李四,青松机械厂,南京,2008-03-01,2031-01-06,08:00,17:30,,,"导入的第一天,有逗号",2031-01-06 18:00:00\r\n'
       '李四,青松机械厂,南京,2008-03-01,2031-01-07,08:00,17:30,18:00,20:00,导入的第二天,2031-01-07 20:30:00\r\n')


def export_month(desktop, main):
    desktop.activate(main)
    desktop.key('ctrl+e')
    dialog = desktop.wait_window(EXPORT)
    desktop.shot('export-dialog')
    desktop.key('Return')  # 导出, the default button
    text = desktop.answer('导出')
    if not text.startswith('导出\n已导出 '):
        raise Failure('export: %r' % text)
    desktop.wait_gone(dialog)
    books = glob.glob(os.path.join(desktop.folder, '工作记录-*.xlsx'))
    if len(books) != 1 or os.path.getsize(books[0]) == 0:
        raise Failure('no workbook in the home folder: %r' % books)


def import_file(desktop, main, path):
    desktop.activate(main)
    desktop.key('ctrl+i')
    dialog = desktop.wait_window(IMPORT, IMPORT_SIZE)
    desktop.click(dialog, *CHOOSE_FILE)
    files = desktop.wait_window('选择要导入的文件')
    desktop.type(path)
    desktop.key('Return')
    desktop.wait_gone(files)
    time.sleep(0.5)
    desktop.shot('import-preview')
    desktop.click(dialog, *IMPORT_BUTTON)
    expect(desktop.answer('信息：'), '信息：\n已导入 2 条记录。')
    desktop.wait_gone(dialog)


def run(desktop):
    subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'make', desktop.folder, '12'], check=True)
    desktop.env['HOME'] = desktop.folder  # where the export offers to write
    program, main = start_and_log_in(desktop)
    connect(desktop, main)
    time.sleep(0.5)
    export_month(desktop, main)
    path = os.path.join(desktop.folder, 'import.csv')
    with open(path, 'w', encoding='utf-8', newline='') as f:
        f.write(CSV)
    import_file(desktop, main, path)
    desktop.shot('main-after-import')
    quit_program(desktop, program, main)
    code, lines = desktop.records()
    if code != 0 or lines[0] != 'records 14' or '导入的第二天' not in lines[14]:  # the last record
        raise Failure('records after the import: %r' % (lines[:1] + lines[-2:]))
