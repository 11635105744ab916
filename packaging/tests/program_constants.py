"""The program's names and version as store/ProgramConstants.h gives them."""

import os
import re

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def constant(name):
    with open(os.path.join(SOURCE, 'store', 'ProgramConstants.h'), encoding='utf-8') as header:
        return re.search(r'%s\[\] = "([^"]+)"' % name, header.read()).group(1)


APP_ID = constant('kDesktopAppId')
PROGRAM_NAME = constant('kProgramName')
FOLDER_NAME = constant('kInstallFolderName')
VERSION = constant('kProgramVersion').lstrip('V')
