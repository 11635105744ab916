"""Every window in every mode, once, with a screenshot of each (run with
--keep to look at them): splash, login, main window at start, browsing,
new-record entry and disconnected, the about box, the list with its pop-up
menu, the detail window browsing and in new-record entry, the exit question.
The installation's windows are shot by the first-days run."""

import os
import subprocess
import time

from windows import (DETAIL, LOGIN, MAIN, LOGIN_SIZE, SPLASH, close_list, connect, detail_new_record, expect,
                     list_row, log_in, open_detail, open_list, quit_program)


def run(desktop):
    subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'make', desktop.folder, '12'], check=True)
    program = desktop.start()
    desktop.wait_window(SPLASH)
    desktop.shot('splash')
    login = desktop.wait_window(LOGIN, LOGIN_SIZE)
    desktop.shot('login')
    main = log_in(desktop, login)
    desktop.shot('main-start')
    desktop.key('F1')
    expect(desktop.answer('关于软件'), '关于软件\n青松记事簿 V1.1\n作者：青松工作室')
    connect(desktop, main)
    time.sleep(0.5)
    desktop.shot('main-browsing')
    desktop.key('ctrl+w')
    time.sleep(0.3)
    desktop.shot('main-new-record')
    desktop.key('Escape')  # the close question, refused
    desktop.answer('退出软件', key='Escape')
    desktop.click(main, *MAIN['删除按钮'])  # "取消": back to browsing
    expect(desktop.answer('取消'), '取消\n还完成操作，要取消吗？')
    window = open_list(desktop, main)
    desktop.click(window, *list_row(3), button=3)
    time.sleep(0.3)
    desktop.shot('list-popup')
    desktop.key('Escape')
    detail = open_detail(desktop, window, 3)
    desktop.shot('detail-browsing')
    detail_new_record(desktop, detail)
    time.sleep(0.3)
    desktop.shot('detail-new-record')
    desktop.click(detail, *DETAIL['关闭按钮'])
    desktop.answer('取消')
    desktop.wait_gone(detail)
    main = close_list(desktop, window)
    desktop.key('F5')  # disconnect
    time.sleep(0.3)
    desktop.shot('main-disconnected')
    quit_program(desktop, program, main)
