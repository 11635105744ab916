#!/usr/bin/env python3
"""The architecture checker on small trees: each case is a tree of files and
the faults the checker must report for it (none for a tree that follows its
table)."""
import importlib.util
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
module_file = importlib.util.spec_from_file_location("check_architecture", HERE.parent / "check-architecture.py")
checker = importlib.util.module_from_spec(module_file)
module_file.loader.exec_module(checker)

README = """# A tree

Some text.

<!-- rooms -->
| room | paths | Qt | may include |
|---|---|---|---|
| `low` | `low/` | no | |
| `core` | `mid/Core.*` | no | `low` |
| `mid` | `mid/` | yes | `core` `low` |
| `side` | `side/` | yes | `low` |
| `top` | `top/` | yes | `mid` `side` `core` `low` |
| `tools` | `tools/` | yes | `*` |

Text after the table.
"""


def tree(files):
    folder = tempfile.TemporaryDirectory()
    root = Path(folder.name)
    (root / "README.md").write_text(README, encoding="utf-8")
    for path, text in files.items():
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_text(text, encoding="utf-8")
    return folder, root


BASE = {
    "low/Low.h": "#pragma once\n#include <string>\n",
    "mid/Core.h": '#pragma once\n#include "low/Low.h"\n',
    "mid/Window.cpp": '#include "mid/Core.h"\n#include "low/Low.h"\n#include <QWidget>\n#include "ui_Window.h"\n',
    "side/Side.cpp": '#include "low/Low.h"\n',
    "top/main.cpp": '#include "mid/Core.h"\n#include "side/Side.cpp"\n',
    "tools/Tool.cpp": '#include "top/main.cpp"\n',
}


class Checker(unittest.TestCase):
    def faults(self, changes):
        folder, root = tree({**BASE, **changes})
        with folder:
            return checker.check(root)

    def test_a_tree_that_follows_its_table_passes(self):
        self.assertEqual(self.faults({}), [])

    def test_includes_against_the_table_are_reported(self):
        cases = [
            ("upward", {"low/Low.cpp": '#include "mid/Core.h"\n'}, "low/Low.cpp:1: low may not include mid/Core.h"),
            ("sideways", {"side/More.cpp": '#include "mid/Core.h"\n'}, "side may not include mid/Core.h"),
            ("the Qt-free half up into its own folder's windows",
             {"mid/Core.cpp": '#include "mid/Window.cpp"\n'}, "core may not include mid/Window.cpp (room mid)"),
            ("a test folder belongs to its room",
             {"low/tests/LowTest.cpp": '#include "top/main.cpp"\n'}, "low may not include top/main.cpp"),
            ("a path beside the file", {"low/Other.cpp": '#include "../side/Side.cpp"\n'},
             "low may not include side/Side.cpp"),
            ("Qt in a Qt-free room", {"low/Text.cpp": "#include <QString>\n"}, "Qt header <QString> in the Qt-free room low"),
            ("Qt module path", {"mid/Core.cpp": "#include <QtCore/QObject>\n"}, "Qt header <QtCore/QObject>"),
            ("a folder in no room", {"lost/Lost.cpp": '#include "low/Low.h"\n'}, "lost/Lost.cpp: lies in no room"),
        ]
        for name, changes, expected in cases:
            with self.subTest(name):
                found = self.faults(changes)
                self.assertEqual(len(found), 1, found)
                self.assertIn(expected, found[0])

    def test_a_table_naming_an_unknown_room_is_reported(self):
        folder, root = tree(BASE)
        with folder:
            (root / "README.md").write_text(README.replace("| yes | `core` `low` |", "| yes | `core` `lo` |"), encoding="utf-8")
            self.assertIn("README.md: room mid may include an unknown room lo", checker.check(root))

    def test_the_command_fails_on_a_fault(self):
        folder, root = tree({**BASE, "low/Low.cpp": '#include "top/main.cpp"\n'})
        with folder:
            self.assertEqual(checker.main(["check", str(root)]), 1)
            (root / "low/Low.cpp").unlink()
            self.assertEqual(checker.main(["check", str(root)]), 0)


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False).result.wasSuccessful() else 1)
