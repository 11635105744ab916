"""A new user's first days: install on the first start, log in with the
initial account, record two working days, correct the first one in the
detail window, quit; a second start meanwhile is refused; the next start
finds both days as they were left."""

import os
import time

from desktop import Failure
from windows import (DETAIL, DETAIL_SIZE, LIST, MAIN, close_list, connect, expect, fill, first_start,
                     list_row, log_in, open_list, quit_program, start_and_log_in)

PERSON = {'姓名编辑框': '王小明', '公司名称编辑框': '青松机械厂', '公司地址编辑框': '广州市天河区青松路 8 号'}
DAY_ONE = {'上班时间编辑框': '08:00', '下班时间编辑框': '17:30', '加班开始编辑框': '18:00',
           '加班结束编辑框': '20:30', '工作备注编辑框': '检修二号装配线，更换传送带。'}
DAY_TWO = {'上班时间编辑框': '8:15', '下班时间编辑框': '17:45', '工作备注编辑框': '整理月度报表 (report v2)'}
DAY_ONE_CORRECTED = {'下班时间编辑框': '18:10', '工作备注编辑框': '检修二号装配线，更换传送带。已验收。'}


def add_day(desktop, main, values):
    fill(desktop, main, MAIN, values)
    desktop.click(main, *MAIN['添加按钮'])
    expect(desktop.answer('确认添加'), '确认添加\n确定添加数据吗？')
    time.sleep(0.3)


def second_start_is_refused(desktop, first):
    """Refused with the same runtime folder, and with one of its own: the
    records of the program folder are never open in two processes."""
    own_runtime = os.path.join(desktop.tmp, 'runtime-of-the-second')
    os.makedirs(own_runtime, mode=0o700, exist_ok=True)
    for label, runtime in (('second-start', None), ('second-start-own-runtime', own_runtime)):
        second = desktop.start(label, runtime=runtime)
        expect(desktop.answer('程序已运行'), '程序已运行\n程序已经运行！')
        if desktop.wait_exit(second) != 0:
            raise Failure('the refused %s did not end with code 0' % label)
        if first.poll() is not None:
            raise Failure('the first instance ended when the %s was refused' % label)


def correct_day_one_in_detail(desktop, main):
    window = open_list(desktop, main)
    desktop.shot('list-two-days')
    desktop.click(window, *list_row(1))
    desktop.click(window, *list_row(1), repeat=2)
    detail = desktop.wait_window(LIST, DETAIL_SIZE)
    desktop.shot('detail-day-one')
    fill(desktop, detail, DETAIL, DAY_ONE_CORRECTED)
    desktop.click(detail, *DETAIL['修改按钮'])
    expect(desktop.answer('确认修改吗？'), '确认修改吗？\n确定修改数据吗？')
    expect(desktop.answer('信息'), '信息\n修改成功！')
    desktop.activate(detail)
    desktop.key('Escape')  # browsing: closes without a question
    desktop.wait_gone(detail)
    desktop.shot('list-after-detail')
    return close_list(desktop, window)


def expected_lines(today):
    person = [PERSON['姓名编辑框'], PERSON['公司名称编辑框'], PERSON['公司地址编辑框'], today, today]
    day_one = dict(DAY_ONE, **DAY_ONE_CORRECTED)
    day_two = dict(DAY_TWO, 加班开始编辑框='', 加班结束编辑框='')
    fields = ['上班时间编辑框', '下班时间编辑框', '加班开始编辑框', '加班结束编辑框', '工作备注编辑框']
    return ['records 2',
            '\t'.join(person + [day_one[f] for f in fields]),
            '\t'.join(person + [day_two[f] for f in fields]),
            'users 1', 'user rowan', 'password matches']


def check_records(desktop, when):
    code, lines = desktop.records('rowan')
    today = time.strftime('%Y年%-m月%-d日')
    if code != 0 or lines != expected_lines(today):
        raise Failure('%s the record files hold:\n%s\nexpected:\n%s'
                      % (when, '\n'.join(lines), '\n'.join(expected_lines(today))))


def run(desktop):
    program = desktop.start()
    login = first_start(desktop, program)
    desktop.shot('login')
    main = log_in(desktop, login)
    desktop.shot('main-start')

    connect(desktop, main)
    expect(desktop.answer('信息：'), '信息：\n当前数据库没有记录，请添加！')
    desktop.shot('main-new-record')
    add_day(desktop, main, dict(PERSON, **DAY_ONE))
    desktop.shot('main-day-one-added')
    second_start_is_refused(desktop, program)

    desktop.activate(main)
    desktop.key('ctrl+w')
    add_day(desktop, main, DAY_TWO)
    desktop.shot('main-day-two-added')

    main = correct_day_one_in_detail(desktop, main)
    quit_program(desktop, program, main)
    check_records(desktop, 'after the first run')

    # The next start: no question, both days there.
    program, main = start_and_log_in(desktop)
    connect(desktop, main)
    time.sleep(0.5)
    if not desktop.absent('信息：'):
        raise Failure('the work log read as empty on the next start')
    desktop.shot('next-start-record-one')
    window = open_list(desktop, main)
    desktop.shot('next-start-list')
    main = close_list(desktop, window)
    quit_program(desktop, program, main)
    check_records(desktop, 'after the next start')
