"""A punch from the command line while the windows run: the installed
`qingsong punch in` finds the folder held by the windows, hands the command
to them over their socket, prints what they answer, and the main window
shows the clock-in at once; `status` is answered the same way, and a
command that writes where the windows write is refused."""

import datetime
import os
import subprocess

from desktop import Failure
from scenario_list_detail import copy_box
from windows import MAIN, connect, expect, quit_program, start_and_log_in


def command(desktop, *arguments):
    return subprocess.run([os.path.join(desktop.folder, 'qingsong')] + list(arguments), env=desktop.env,
                          capture_output=True, text=True, timeout=30)


def run(desktop):
    subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'make', desktop.folder, '3'], check=True)
    program, main = start_and_log_in(desktop)
    connect(desktop, main)
    desktop.settle(main)

    today = datetime.date.today().isoformat()
    punched = command(desktop, 'punch', 'in', '--at', '07:45')
    if punched.returncode != 0:
        raise Failure('the punch was not handed over: %d %r' % (punched.returncode, punched.stderr))
    expect(punched.stdout, '上班打卡 %s 07:45（新记录，第 4 条）\n' % today, 'the command\'s result')
    desktop.shot('after-the-punch')
    expect(copy_box(desktop, main, *MAIN['上班时间编辑框']), '07:45', 'the main window\'s 上班时间编辑框')

    status = command(desktop, 'status')
    expect(status.returncode, 0, 'the exit code of status')
    if '上班时间 07:45' not in status.stdout:
        raise Failure('status does not show the punch: %r' % status.stdout)
    refused = command(desktop, 'import', os.path.join(desktop.folder, 'none.csv'), '--password-stdin')
    expect(refused.returncode, 1, 'the exit code of an import while the windows run')
    if '正在使用这个文件夹的记录' not in refused.stderr:
        raise Failure('the import is not refused: %r' % refused.stderr)

    stored = '%d年%d月%d日' % (datetime.date.today().year, datetime.date.today().month, datetime.date.today().day)
    code, lines = desktop.records()
    if code != 0 or not any(line.split('\t')[4:6] == [stored, '07:45'] for line in lines):
        raise Failure('the record file does not hold the punch: %r' % lines)
    quit_program(desktop, program, main)
