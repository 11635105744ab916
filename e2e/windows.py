"""The program's windows as a user meets them: their names on screen, their
sizes, and where their controls are (window-relative pixel centres), plus the
steps that recur in every run."""

import os
import time

from desktop import Failure

# Names on screen.
SPLASH = '青松日志助手'
LOGIN = '用户登录-青松记事簿'
ACCOUNT = '用户密码设置'
MAIN_PREFIX = '青松记事簿  V1.1 [今天是：'
LIST = '列表查看'          # the list and the detail window share this caption
INSTALLED = '数据库 安装\\恢复'

LOGIN_SIZE = (300, 152)
LIST_SIZE = (599, 380)
DETAIL_SIZE = (612, 488)

# The main window's controls lie below its menu bar.
MENU_BAR = 23


def main_control(x, y, width, height):
    return x + width // 2, y + MENU_BAR + height // 2


MAIN = {
    '姓名编辑框': main_control(79, 9, 64, 20),
    '公司名称编辑框': main_control(210, 9, 176, 20),
    '公司地址编辑框': main_control(79, 33, 513, 20),
    '上班时间编辑框': main_control(266, 68, 120, 20),
    '下班时间编辑框': main_control(266, 92, 120, 20),
    '加班开始编辑框': main_control(460, 68, 132, 20),
    '加班结束编辑框': main_control(460, 92, 132, 20),
    '工作备注编辑框': main_control(79, 120, 308, 250),
    '列表': main_control(4, 179, 69, 24),
    '到最前': main_control(5, 385, 69, 24),
    '下一条按钮': main_control(161, 385, 69, 24),
    '添加按钮': main_control(360, 385, 69, 24),
    '修改按钮': main_control(440, 385, 69, 24),
    '删除按钮': main_control(520, 385, 69, 24),
}

LOGIN_CONTROLS = {'用户框': (138, 56), '口令框': (139, 102), '登录': (250, 57), '取消': (250, 103)}
ACCOUNT_CONTROLS = {'用户名编辑框': (157, 26), '密码编辑框': (157, 66), '确认': (84, 104), '取消': (218, 104)}

LIST_CONTROLS = {'图形按钮1': (583, 11)}
LIST_ROW_HEIGHT = 18
LIST_FIRST_ROW = (120, 108)   # a point in row 1, column 1 of 超级列表框1


def list_row(number):
    x, y = LIST_FIRST_ROW
    return x, y + (number - 1) * LIST_ROW_HEIGHT


DETAIL = {
    '下班时间编辑框': (339, 144),
    '工作备注编辑框': (282, 287),
    '添加按钮': (395, 445),
    '修改按钮': (475, 445),
    '关闭按钮': (594, 11),
    'surface': (540, 200),   # bare window: the right button pops up its menu
}


def fill(desktop, window, places, values):
    """Types each value into its box, replacing what the box held."""
    for name, text in values.items():
        if text.isascii():
            typing = ('type', '--delay', 20, '--args', 1, text) if text else ()
        else:
            desktop.offer(text)
            typing = ('key', 'ctrl+v')
        desktop.click(window, *places[name], then=('key', '--delay', 30, 'ctrl+a', 'BackSpace') + typing)


def first_start(desktop, program, account=None):
    """Both installation questions, the account window (closed empty, or
    filled with `account`), the success message. Returns the login window."""
    expect(desktop.answer('错误'), '错误\nSJK数据库文件不存在，是否安装数据库？')
    expect(desktop.answer('错误'), '错误\nDLK数据库文件不存在，是否安装DLK数据库？')
    window = desktop.wait_window(ACCOUNT)
    desktop.shot('account-window')
    desktop.activate(window)
    if account:
        fill(desktop, window, ACCOUNT_CONTROLS, {'用户名编辑框': account[0], '密码编辑框': account[1]})
        desktop.click(window, *ACCOUNT_CONTROLS['确认'])
        expect(desktop.answer('信息：'), '信息：\n操作成功！')
    else:
        desktop.key('Escape')
    desktop.wait_gone(window)
    expect(desktop.answer(INSTALLED),
           INSTALLED + '\n数据库安装成功,请重新启动程序！如果你没有设置密码，初始用户名密码为“rowan”。')
    return desktop.wait_window(LOGIN, LOGIN_SIZE)


def log_in(desktop, login, user='rowan', password='rowan'):
    """Logs in and returns the main window once it has faded in."""
    desktop.activate(login)
    fill(desktop, login, LOGIN_CONTROLS, {'用户框': user, '口令框': password})
    desktop.click(login, *LOGIN_CONTROLS['登录'])
    main = desktop.wait_window(MAIN_PREFIX, exact=False)
    desktop.wait_gone(login)
    time.sleep(1.0)  # the fade-in: 26 steps of two ticks (at most 31.25 ms each)
    desktop.activate(main)
    return main


def log_in_at_scale(desktop, login, s):
    """Logs in on a login window drawn at scale `s` and connects (F5);
    returns the main window."""
    def at(point):
        return round(point[0] * s), round(point[1] * s)
    desktop.activate(login)
    fill(desktop, login, {name: at(place) for name, place in LOGIN_CONTROLS.items()},
         {'用户框': 'rowan', '口令框': 'rowan'})
    desktop.click(login, *at(LOGIN_CONTROLS['登录']))
    main = desktop.wait_window(MAIN_PREFIX, exact=False)
    time.sleep(1.0)
    desktop.activate(main)
    desktop.key('F5')
    time.sleep(0.5)
    return main


def start_and_log_in(desktop, user='rowan', password='rowan', **start_options):
    program = desktop.start(**start_options)
    login = desktop.wait_window(LOGIN, LOGIN_SIZE)
    return program, log_in(desktop, login, user, password)


def connect(desktop, main):
    desktop.activate(main)
    desktop.key('F5')


def open_list(desktop, main):
    desktop.click(main, *MAIN['列表'])
    window = desktop.wait_window(LIST, LIST_SIZE)
    desktop.wait_gone(main)
    return window


def close_list(desktop, window):
    """Esc slides the list away; the main window comes back."""
    desktop.activate(window)
    desktop.key('Escape')
    desktop.wait_gone(window)
    main = desktop.wait_window(MAIN_PREFIX, exact=False)
    time.sleep(1.0)
    return main


def quit_program(desktop, program, main):
    """The exit question, answered OK: the window fades out, the program ends."""
    desktop.activate(main)
    desktop.key('ctrl+F4')
    expect(desktop.answer('退出软件'), '退出软件\n你要退出 “青松记事簿  V1.1”吗？')
    code = desktop.wait_exit(program)
    if code != 0:
        raise Failure('the program ended with code %d' % code)


def expect(actual, wanted, what='message'):
    if actual != wanted:
        raise Failure('%s: expected %r, got %r' % (what, wanted, actual))
    return actual


def open_detail(desktop, list_window, row):
    desktop.click(list_window, *list_row(row))
    desktop.click(list_window, *list_row(row), repeat=2)
    return desktop.wait_window(LIST, DETAIL_SIZE)


def detail_new_record(desktop, detail):
    """The pop-up menu's "加入新记录(&N)", by its mnemonic."""
    desktop.click(detail, *DETAIL['surface'], button=3)
    time.sleep(0.3)
    desktop.key('n')


def list_delete_row(desktop, list_window, row):
    """The pop-up menu's "删除所选" on the row, and OK to the question."""
    desktop.click(list_window, *list_row(row))
    desktop.click(list_window, *list_row(row), button=3)
    time.sleep(0.3)
    desktop.key('Down', 'Down', 'Down', 'Return')
    expect(desktop.answer('删除信息'), '删除信息\n确认删除此条数据内容吗？')


def open_account_settings(desktop, main):
    """Menu "&H.帮助", item "用户密码设置" (shown once connected)."""
    desktop.activate(main)
    desktop.key('alt+h')
    time.sleep(0.3)
    desktop.key('Down', 'Return')
    return desktop.wait_window(ACCOUNT)


def give_hours_settings(desktop):
    """Writes the break and standard day into hours.ini, so that 工时统计
    opens without its first question (scenario_hours answers it)."""
    with open(os.path.join(desktop.folder, 'hours.ini'), 'w') as settings:
        settings.write('[hours]\nbreakMinutes=60\nstandardMinutes=480\n')
