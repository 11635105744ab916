"""The hours window: Ctrl+T first asks for the standard day and the lunch
break (工时设置, 8 hours and 60 minutes offered, taken with Enter) and
opens it on the month of the record shown, the month switch shows the next
month, 打印/导出PDF writes the PDF through the
file dialog, and the file is read back by pdftotext and drawn by pdftoppm.
Esc closes the window and the main window carries on."""

import os
import re
import subprocess
import time

from desktop import Failure
from windows import MAIN, connect, expect, quit_program, start_and_log_in

HOURS = '工时统计'
NEXT_MONTH = (246, 24)      # 下月按钮
PRINT_BUTTON = (635, 534)   # 打印/导出PDF


def pdf_text(path):
    return subprocess.run(['pdftotext', '-layout', path, '-'], capture_output=True, text=True, check=True).stdout


def run(desktop):
    # Forty days from 1 January 2010, each 08:00 to 17:30 with overtime 18:30 to 21:00.
    subprocess.run([os.path.join(desktop.tools_dir, 'e2e_records'), 'make', desktop.folder, '40'], check=True)
    program, main = start_and_log_in(desktop)
    connect(desktop, main)
    time.sleep(0.5)
    desktop.activate(main)
    desktop.key('ctrl+t')
    question = desktop.wait_window('工时设置')
    desktop.shot('hours-first-question')
    desktop.key('Return')
    desktop.wait_gone(question)
    hours = desktop.wait_window(HOURS)
    desktop.shot('hours-january')

    desktop.click(hours, *NEXT_MONTH)
    time.sleep(0.5)
    desktop.shot('hours-february')

    path = os.path.join(desktop.tmp, 'hours-february.pdf')
    desktop.click(hours, *PRINT_BUTTON)
    time.sleep(0.3)
    desktop.key('Down', 'Return')  # 导出PDF…
    dialog = desktop.wait_window('导出PDF')
    desktop.shot('pdf-dialog')
    desktop.key('ctrl+a')
    desktop.type(path)
    desktop.key('Return')
    desktop.wait_gone(dialog)
    expect(desktop.answer(HOURS, others=(hours,)), '%s\n已导出到 %s' % (HOURS, path))

    text = pdf_text(path)
    for wanted in ('工时统计', '王小明', '青松机械厂', '2010年2月1日至2010年2月28日', '2010年第6周',
                   # 9.5 hours less the hour of lunch and 2.5 hours of overtime a day: 3 hours past
                   # the day on 7 workdays at 150%, 11 hours on 2 weekend days at 200%
                   '出勤9天，工作76.50小时，加班43.00小时', '休息：每天 60 分钟', '按类别汇总', '员工签字：', '主管签字：', '日期：',
                   r'2010年2月9日\s+周二\s+工作日\s+1\s+08:00\s+17:30',
                   r'2010年2月10日\s+周三\s+工作日\s*\n',  # every date of the month, those without records empty
                   r'第\s*1\s*页\s*共\s*\d+\s*页'):
        if not re.search(wanted, text):
            raise Failure('the PDF lacks %r:\n%s' % (wanted, text))
    if '2010年1月31日' in text:
        raise Failure('the PDF shows 2010年1月31日, outside February:\n%s' % text)
    pages = os.path.join(desktop.artefacts, 'pdf-page')
    subprocess.run(['pdftoppm', '-r', '60', '-png', path, pages], check=True)
    if not os.path.exists(pages + '-1.png'):
        raise Failure('pdftoppm drew no page of the PDF')

    desktop.activate(hours)
    desktop.key('Escape')
    desktop.wait_gone(hours)
    with open(os.path.join(desktop.folder, 'hours.ini')) as settings:
        kept = settings.read()
    if 'breakMinutes=60' not in kept or 'standardMinutes=480' not in kept:
        raise Failure('hours.ini does not keep the answer to the first question:\n%s' % kept)
    desktop.activate(main)
    desktop.click(main, *MAIN['下一条按钮'])
    time.sleep(0.3)
    desktop.shot('main-after-hours')
    quit_program(desktop, program, main)
