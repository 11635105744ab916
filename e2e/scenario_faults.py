"""The program killed in the middle of its writes, and record files damaged,
replaced, deleted or out of room while it runs: every acknowledged operation
is there on the next start, every failure is told in a message, nothing
crashes."""

import os
import shutil
import sqlite3
import subprocess
import time

from desktop import Failure, kill
from windows import (DETAIL, MAIN, connect, detail_new_record, expect, fill, list_delete_row, log_in,
                     open_account_settings, open_detail, open_list, quit_program, start_and_log_in,
                     ACCOUNT_CONTROLS, LOGIN, LOGIN_SIZE)

ADDED_NOTES = '杀掉之前添加的一天'
MODIFIED_NOTES = '杀掉之前改过的一天'
NEW_PASSWORD = 'spring9'


def notes(desktop, password='rowan'):
    code, lines = desktop.records(password)
    if code != 0:
        raise Failure('the record files do not open: %s' % lines)
    count = int(lines[0].split()[1])
    return [line.split('\t')[9] for line in lines[1:1 + count]], lines


def connected(desktop, user='rowan', password='rowan', **start_options):
    """Starts, logs in and connects; a record file that does not open would
    show its failure box instead of the first record."""
    program, main = start_and_log_in(desktop, user, password, **start_options)
    connect(desktop, main)
    time.sleep(0.5)
    if not desktop.absent('错误'):
        raise Failure('connecting failed: %s' % desktop.box_text(desktop.find('错误')[0]))
    return program, main


def killed_during_add(desktop):
    program, main = connected(desktop)
    detail = open_detail(desktop, open_list(desktop, main), 1)
    detail_new_record(desktop, detail)
    fill(desktop, detail, DETAIL, {'工作备注编辑框': ADDED_NOTES})
    desktop.click(detail, *DETAIL['添加按钮'])
    desktop.answer('确认添加')
    box = desktop.wait_window('信息')
    expect(desktop.box_text(box), '信息\n添加成功！')
    kill(program)
    expect(notes(desktop)[0][-1], ADDED_NOTES, 'the record added before the kill')


def killed_during_modify(desktop):
    program, main = connected(desktop)
    detail = open_detail(desktop, open_list(desktop, main), 2)
    fill(desktop, detail, DETAIL, {'工作备注编辑框': MODIFIED_NOTES})
    desktop.click(detail, *DETAIL['修改按钮'])
    desktop.answer('确认修改吗？')
    box = desktop.wait_window('信息')
    expect(desktop.box_text(box), '信息\n修改成功！')
    kill(program)
    expect(notes(desktop)[0][1], MODIFIED_NOTES, 'the record modified before the kill')


def killed_after_purge(desktop):
    program, main = connected(desktop)
    window = open_list(desktop, main)
    list_delete_row(desktop, window, 2)
    time.sleep(0.5)  # the list is filled again: the deletion is done
    desktop.shot('list-after-delete')
    kill(program)
    left = notes(desktop)[0]
    if MODIFIED_NOTES in left or len(left) != 3:
        raise Failure('the purge before the kill is not there: %s' % left)


def killed_after_password_change(desktop):
    program, main = connected(desktop)
    window = open_account_settings(desktop, main)
    fill(desktop, window, ACCOUNT_CONTROLS, {'用户名编辑框': 'rowan', '密码编辑框': NEW_PASSWORD})
    desktop.click(window, *ACCOUNT_CONTROLS['确认'])
    box = desktop.wait_window('信息：')
    expect(desktop.box_text(box), '信息：\n操作成功！')
    kill(program)
    expect(notes(desktop, NEW_PASSWORD)[1][-1], 'password matches', 'the new password after the kill')
    # The next start takes the new password and finds every record.
    program, main = connected(desktop, password=NEW_PASSWORD)
    quit_program(desktop, program, main)


def killed_without_waiting(desktop):
    """A kill as soon as the add was confirmed: the file opens afterwards
    with the record either whole or not at all."""
    before = notes(desktop, NEW_PASSWORD)[0]
    program, main = connected(desktop, password=NEW_PASSWORD)
    desktop.key('ctrl+w')
    fill(desktop, main, MAIN, {'工作备注编辑框': 'racing'})
    desktop.click(main, *MAIN['添加按钮'])
    box = desktop.wait_window('确认添加')
    desktop.activate(box)
    desktop.key('Return')
    kill(program)
    after = notes(desktop, NEW_PASSWORD)[0]
    if after not in (before, before + ['racing']):
        raise Failure('a kill during an add left %s (before: %s)' % (after, before))


def replaced_before_connecting(desktop):
    """Garbage, a picture and another program's database in place of the
    work-log file: connecting says so and leaves the file alone."""
    path = os.path.join(desktop.folder, 'MRK.edb')
    keep = path + '.kept'
    shutil.copy(path, keep)
    foreign = os.path.join(desktop.tmp, 'foreign.db')
    with sqlite3.connect(foreign) as db:
        db.execute('create table notes (id integer primary key, body text)')
        db.execute("insert into notes (body) values ('another program')")
    replacements = {'garbage': b'\x00\xff' * 3000,
                    'picture': open(os.path.join(desktop.folder, 'icons', 'hicolor', '48x48', 'apps',
                                                 'io.github.qingsong.worklog.png'), 'rb').read(),
                    'another database': open(foreign, 'rb').read()}
    program, main = start_and_log_in(desktop, password=NEW_PASSWORD)
    for what, content in replacements.items():
        with open(path, 'wb') as out:
            out.write(content)
        backups = os.path.join(desktop.folder, 'backups')
        had_backups = os.path.isdir(backups) and bool(os.listdir(backups))
        connect(desktop, main)
        expect(desktop.answer('错误'), '错误\n打开数据库失败，原因为-22指定文件不是数据库文件', what)
        if had_backups:  # the offer to restore follows the message; declined
            expect(desktop.answer('从备份恢复', key='Escape'), '从备份恢复\n工作记录文件已损坏或不存在。\n要从自动备份中恢复吗？')
        if open(path, 'rb').read() != content:
            raise Failure('connecting changed the %s in place of the work-log file' % what)
    os.replace(keep, path)
    connect(desktop, main)
    time.sleep(0.5)
    desktop.shot('connected-again')
    quit_program(desktop, program, main)


def user_file_deleted_while_running(desktop):
    before = notes(desktop, NEW_PASSWORD)[0]
    program, main = connected(desktop, password=NEW_PASSWORD)
    os.remove(os.path.join(desktop.folder, 'DLK.edb'))
    window = open_account_settings(desktop, main)
    fill(desktop, window, ACCOUNT_CONTROLS, {'用户名编辑框': 'rowan', '密码编辑框': 'rowan'})
    desktop.click(window, *ACCOUNT_CONTROLS['确认'])
    text = desktop.answer('错误：')
    if not text.startswith('错误：\n操作错误：'):
        raise Failure('saving into a deleted user file said %r' % text)
    desktop.activate(window)
    desktop.key('Escape')
    desktop.wait_gone(window)
    # The work log goes on as before.
    desktop.key('ctrl+w')
    fill(desktop, main, MAIN, {'工作备注编辑框': 'after DLK'})
    desktop.click(main, *MAIN['添加按钮'])
    desktop.answer('确认添加')
    quit_program(desktop, program, main)
    if os.path.exists(os.path.join(desktop.folder, 'DLK.edb')):
        raise Failure('a user file without its account was left behind')
    # The next start asks only to install the user file again.
    program = desktop.start()
    expect(desktop.answer('错误', key='Escape'), '错误\nDLK数据库文件不存在，是否安装DLK数据库？')
    expect(desktop.wait_exit(program), 0, 'exit code after refusing')
    with_work_log = subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'show', desktop.folder],
                                   capture_output=True, text=True).stdout.splitlines()
    count = int(with_work_log[0].split()[1])
    expect([line.split('\t')[9] for line in with_work_log[1:1 + count]], before + ['after DLK'],
           'the work log after the user file went missing')


def run(desktop):
    make = [os.path.join(desktop.tools_dir, 'e2e_records'), 'make', desktop.folder, '3']
    subprocess.run(make, check=True)
    folder_turned_read_only(desktop)
    disk_full(desktop)
    killed_during_add(desktop)
    killed_during_modify(desktop)
    killed_after_purge(desktop)
    killed_after_password_change(desktop)
    killed_without_waiting(desktop)
    replaced_before_connecting(desktop)
    user_file_deleted_while_running(desktop)


def refused_and_kept(desktop, program, main, before, failure, what, backup_fails=False):
    """The write failed with its message; after quitting, the records are
    those from before. Where no backup can be written either, the program
    says so once on its way out, and still ends."""
    text = desktop.answer('错误')
    if not text.startswith('错误\n' + failure):
        raise Failure('%s: the failure said %r' % (what, text))
    print('%s: %s' % (what, text.split('\n', 1)[1]))
    if backup_fails:
        desktop.activate(main)
        desktop.key('ctrl+F4')
        desktop.answer('退出软件')
        notice = desktop.answer('自动备份')
        if not notice.startswith('自动备份\n自动备份没有完成：'):
            raise Failure('%s: the backup notice said %r' % (what, notice))
        expect(desktop.wait_exit(program), 0, 'exit code')
    else:
        quit_program(desktop, program, main)
    expect(notes(desktop)[0], before, 'the records after the ' + what)


def folder_turned_read_only(desktop):
    """The program runs in a mount namespace of its own, in which its folder
    is then bound onto itself read-only (root ignores file modes)."""
    if subprocess.run(['unshare', '-m', 'true']).returncode != 0:
        print('SKIPPED the read-only folder: no mount namespace can be made here')
        return
    before = notes(desktop)[0]
    program, main = connected(desktop, wrapper=('unshare', '-m', '--propagation', 'private'))
    for command in (['mount', '--bind', desktop.folder, desktop.folder],
                    ['mount', '-o', 'remount,bind,ro', desktop.folder]):
        subprocess.run(['nsenter', '-t', str(program.pid), '-m', '--'] + command, check=True)
    fill(desktop, main, MAIN, {'工作备注编辑框': 'read-only'})
    desktop.click(main, *MAIN['修改按钮'])
    desktop.answer('确认修改吗？')
    refused_and_kept(desktop, program, main, before, '修改数据失败，原因为-', 'read-only folder', backup_fails=True)


def disk_full(desktop):
    """Every file capped at its present size: the disk is full."""
    before = notes(desktop)[0]
    size = os.path.getsize(os.path.join(desktop.folder, 'MRK.edb'))
    program, main = connected(desktop, file_size_limit=size)
    desktop.key('ctrl+w')
    fill(desktop, main, MAIN, {'工作备注编辑框': 'disk full ' * 50})
    desktop.click(main, *MAIN['添加按钮'])
    desktop.answer('确认添加')
    refused_and_kept(desktop, program, main, before, '添加数据失败，原因为-', 'full disk')
