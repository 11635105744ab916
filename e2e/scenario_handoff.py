"""A punch from the command line while the windows run: the installed
`qingsong punch in` finds the folder held by the windows, hands the command
to them over their socket, prints what they answer, and the main window
shows the clock-in at once; `status` is answered the same way, and a
command that writes where the windows write is refused. A punch handed to
windows that are stopped (SIGSTOP) for longer than it waits says it did
nothing, and the windows do not write it when they go on.

Where the run can have the runtime folder a desktop login makes
(/run/user/<uid>: there already, or made for the run as root), the windows
and the commands run without XDG_RUNTIME_DIR, as from cron, and find each
other there."""

import datetime
import os
import shutil
import signal
import subprocess
import time

from desktop import Failure
from scenario_list_detail import copy_box
from windows import MAIN, connect, expect, quit_program, start_and_log_in


def login_runtime():
    """The runtime folder a desktop login makes for this user, and whether the
    run made it; None when there is none fit and none can be made."""
    folder = '/run/user/%d' % os.geteuid()
    try:
        os.mkdir(folder, 0o700)
        return folder, True
    except OSError:
        pass
    info = os.lstat(folder) if os.path.lexists(folder) else None
    if info and os.path.isdir(folder) and not os.path.islink(folder) and info.st_uid == os.geteuid() \
            and info.st_mode & 0o077 == 0:
        return folder, False
    return None


# What the environment of the windows and the commands leaves out.
CRON = {}


def command(desktop, *arguments):
    env = {name: value for name, value in desktop.env.items() if name not in CRON}
    return subprocess.run([os.path.join(desktop.folder, 'qingsong')] + list(arguments), env=env,
                          capture_output=True, text=True, timeout=30)


def run(desktop):
    subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'make', desktop.folder, '3'], check=True)
    runtime = login_runtime()
    CRON.clear()
    if runtime:
        CRON['XDG_RUNTIME_DIR'] = None
    try:
        handoff(desktop)
    finally:
        if runtime and runtime[1]:
            shutil.rmtree(runtime[0], ignore_errors=True)


def handoff(desktop):
    program, main = start_and_log_in(desktop, environment=dict(CRON))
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
    # A file the import can read, so that what refuses it is the windows.
    rows = os.path.join(desktop.tmp, 'rows.csv')
    with open(rows, 'w', encoding='utf-8-sig') as out:
        out.write('姓名\n')
    refused = command(desktop, 'import', rows, '--password-stdin')
    expect(refused.returncode, 1, 'the exit code of an import while the windows run')
    if '正在使用这个文件夹的记录' not in refused.stderr:
        raise Failure('the import is not refused: %r' % refused.stderr)

    stored = '%d年%d月%d日' % (datetime.date.today().year, datetime.date.today().month, datetime.date.today().day)
    code, lines = desktop.records()
    if code != 0 or not any(line.split('\t')[4:6] == [stored, '07:45'] for line in lines):
        raise Failure('the record file does not hold the punch: %r' % lines)

    # Windows stopped for longer than a command waits for them to take it up.
    os.kill(program.pid, signal.SIGSTOP)
    try:
        late = command(desktop, 'punch', 'out', '--at', '17:45')
    finally:
        os.kill(program.pid, signal.SIGCONT)
    expect(late.returncode, 1, 'the exit code of a punch the stopped windows did not take up')
    if '内没有接手这个命令：它没有执行' not in late.stderr:
        raise Failure('the punch does not say that it did nothing: %r' % late.stderr)
    time.sleep(3)  # the windows go on with what waited for them
    code, lines = desktop.records()
    if code != 0 or not any(line.split('\t')[4:7] == [stored, '07:45', ''] for line in lines):
        raise Failure('the windows wrote the punch given up: %r' % lines)
    punched = command(desktop, 'punch', 'out', '--at', '17:50')
    expect(punched.returncode, 0, 'the exit code of a punch once the windows went on')
    code, lines = desktop.records()
    if code != 0 or not any(line.split('\t')[4:7] == [stored, '07:45', '17:50'] for line in lines):
        raise Failure('the record file does not hold the clock-out: %r' % lines)
    quit_program(desktop, program, main)
