"""scenario_work_area at scale 1.25 on a screen of 1366x768 with its 28 px
panel: every window of the 工具 menu inside the work area."""

from scenario_work_area import check_work_area

SCREEN = (1366, 768)


def run(desktop):
    check_work_area(desktop, '1.25', 1.25)
