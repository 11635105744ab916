#!/usr/bin/env python3
"""The architecture checker on small trees: each case is a tree of files
(sources and CMake files) and the faults the checker must report for it
(none for a tree that follows its table)."""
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
| room | folders | Qt | may include | libraries |
|---|---|---|---|---|
| `low` | `low/` | no | | `zlib` |
| `core` | `mid/core/` | no | `low` | `qrencode` |
| `mid` | `mid/` | yes | `core` | |
| `side` | `side/` | yes | `low` | |
| `top` | `top/` | yes | `side` `core` | |
| `tools` | `tools/` | yes | `*` | `*` |

Text between the tables.

<!-- libraries -->
| library | headers | in tests | linked as |
|---|---|---|---|
| `zlib` | `zlib.h` | no | `ZLIB::ZLIB` |
| `SQLite` | `sqlite3.h` | yes | `PkgConfig::SQLITE3` |
| `qrencode` | `qrencode.h` | no | `PkgConfig::QRENCODE` |

Text after the tables.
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
    "low/Low.h": "#pragma once\n#include <string>\n#include <zlib.h>\n",
    "low/Low.c": '#include <low/Low.h>\n#include <stdio.h>\n',
    "mid/core/Core.h": '#pragma once\n#include "low/Low.h"\n',
    "mid/Window.cpp": '#include "mid/core/Core.h"\n#include "low/Low.h"\n#include <QWidget>\n#include "ui_Window.h"\n',
    "mid/tests/WindowTest.cpp": '#include <mid/Window.cpp>\n#include <sqlite3.h>\n',
    "side/Side.cpp": '#include "low/Low.h"\n',
    "top/main.cpp": '#include "mid/core/Core.h"\n#include "side/Side.cpp"\n',
    "tools/Tool.cpp": '#include "top/main.cpp"\n#include <sqlite3.h>\n',
    # The rooms' libraries, linking what their rows allow; a test program
    # made beside a room's library; the whole program as one collection.
    "CMakeLists.txt": "add_subdirectory(low)\nadd_library(qs_all INTERFACE)\n"
                      "target_link_libraries(qs_all INTERFACE qs_mid qs_side)\n",
    "low/CMakeLists.txt": "qs_room(qs_low)\ntarget_link_libraries(qs_low PRIVATE ZLIB::ZLIB dl)\n"
                          "# target_link_libraries(qs_low PRIVATE qs_side)\n",
    "mid/core/CMakeLists.txt": "qs_room(qs_core LINKS qs_low)\n",
    "mid/CMakeLists.txt": "qs_room(qs_mid QT LINKS qs_core Qt6::Widgets)\n"
                          "add_executable(mid_tests tests/WindowTest.cpp)\n"
                          "target_link_libraries(mid_tests PRIVATE qs_mid PkgConfig::SQLITE3)\n",
    "side/CMakeLists.txt": "qs_room(qs_side QT LINKS qs_low)\n",
    "top/CMakeLists.txt": "add_executable(top main.cpp)\ntarget_link_libraries(top PRIVATE qs_side qs_core)\n",
    "tools/CMakeLists.txt": "add_executable(tool Tool.cpp)\ntarget_link_libraries(tool PRIVATE qs_all ZLIB::ZLIB)\n",
}


class Checker(unittest.TestCase):
    def faults(self, changes):
        folder, root = tree({**BASE, **changes})
        with folder:
            return checker.check(root)

    def each_reports_one_fault(self, cases):
        """Each change to the base tree gives exactly its one fault."""
        for name, changes, expected in cases:
            with self.subTest(name):
                found = self.faults(changes)
                self.assertEqual(len(found), 1, found)
                self.assertIn(expected, found[0])

    def test_a_tree_that_follows_its_table_passes(self):
        self.assertEqual(self.faults({}), [])
        # A room may include what its arrows reach, not only their rooms.
        self.assertEqual(self.faults({"top/More.cpp": '#include "low/Low.h"\n'}), [])
        # A library's header whose name looks like Qt's is the library's.
        self.assertEqual(self.faults({"mid/core/Code.cpp": "#include <qrencode.h>\n"}), [])

    def test_includes_against_the_table_are_reported(self):
        cases = [
            ("upward", {"low/Low.cpp": '#include "mid/core/Core.h"\n'}, "low/Low.cpp:1: low may not include mid/core/Core.h"),
            ("upward in angle brackets", {"low/Low.cpp": "#include <mid/core/Core.h>\n"},
             "low/Low.cpp:1: low may not include mid/core/Core.h"),
            ("upward from a C file", {"low/More.c": '#include "top/main.cpp"\n'}, "low/More.c:1: low may not include top/main.cpp"),
            ("sideways", {"side/More.cpp": '#include "mid/core/Core.h"\n'}, "side may not include mid/core/Core.h"),
            ("the Qt-free half up into its own folder's windows",
             {"mid/core/Core.cpp": '#include "mid/Window.cpp"\n'}, "core may not include mid/Window.cpp (room mid)"),
            ("a new file in the Qt-free folder is Qt-free", {"mid/core/New.cpp": "#include <QObject>\n"},
             "Qt header <QObject> in the Qt-free room core"),
            ("a test folder belongs to its room",
             {"low/tests/LowTest.cpp": '#include "top/main.cpp"\n'}, "low may not include top/main.cpp"),
            ("a path beside the file", {"low/Other.cpp": '#include "../side/Side.cpp"\n'},
             "low may not include side/Side.cpp"),
            ("Qt in a Qt-free room", {"low/Text.cpp": "#include <QString>\n"}, "Qt header <QString> in the Qt-free room low"),
            ("Qt module path", {"mid/core/Core.cpp": "#include <QtCore/QObject>\n"}, "Qt header <QtCore/QObject>"),
            ("Qt's global header", {"low/Text.cpp": "#include <QtGlobal>\n"}, "Qt header <QtGlobal> in the Qt-free room low"),
            ("a library the room does not name", {"side/Zip.cpp": "#include <zlib.h>\n"},
             "side may not include <zlib.h> (library zlib)"),
            ("a library whose header looks like Qt's", {"side/Code.cpp": "#include <qrencode.h>\n"},
             "side may not include <qrencode.h> (library qrencode)"),
            ("a library for tests outside a test folder", {"mid/Data.cpp": "#include <sqlite3.h>\n"},
             "mid may not include <sqlite3.h> (library SQLite)"),
            ("a folder in no room", {"lost/Lost.cpp": '#include "low/Low.h"\n'}, "lost/Lost.cpp: lies in no room"),
            ("beyond what the arrows reach", {"side/More.cpp": '#include "mid/Window.cpp"\n'},
             "side/More.cpp:1: side may not include mid/Window.cpp (room mid)"),
            ("a template of a source", {"low/Generated.cpp.in": '#include "top/main.cpp"\n'},
             "low/Generated.cpp.in:1: low may not include top/main.cpp"),
            ("an include through a macro", {"low/Chosen.cpp": "#define HEADER <zlib.h>\n#include HEADER\n"},
             "low/Chosen.cpp:2: an include through a macro (HEADER) cannot be checked"),
            ("an include through a macro with arguments", {"side/Chosen.cpp": "#  include PICK(top, main)\n"},
             "side/Chosen.cpp:1: an include through a macro (PICK(top, main))"),
        ]
        self.each_reports_one_fault(cases)

    def test_links_against_the_table_are_reported(self):
        cases = [
            ("a room it may not include", {"side/CMakeLists.txt": "qs_room(qs_side QT LINKS qs_low qs_core)\n"},
             "side/CMakeLists.txt:1: qs_side of room side may not link qs_core (room core)"),
            ("a room above", {"low/CMakeLists.txt": "qs_room(qs_low)\ntarget_link_libraries(qs_low PUBLIC qs_mid)\n"},
             "low/CMakeLists.txt:2: qs_low of room low may not link qs_mid (room mid)"),
            ("the whole program from a room's tests",
             {"mid/CMakeLists.txt": "qs_room(qs_mid QT LINKS qs_core)\nadd_executable(mid_tests tests/WindowTest.cpp)\n"
                                    "target_link_libraries(mid_tests PRIVATE qs_all)\n"},
             "mid/CMakeLists.txt:3: mid_tests of room mid may not link qs_all (room side)"),
            ("a library its row does not name",
             {"side/CMakeLists.txt": "qs_room(qs_side QT LINKS qs_low)\ntarget_link_libraries(qs_side PRIVATE ZLIB::ZLIB)\n"},
             "side/CMakeLists.txt:2: qs_side of room side may not link ZLIB::ZLIB (library zlib)"),
            ("a library for tests outside a test", {"top/CMakeLists.txt": "add_executable(top main.cpp)\n"
                                                                        "target_link_libraries(top PkgConfig::SQLITE3)\n"},
             "top of room top may not link PkgConfig::SQLITE3 (library SQLite)"),
            ("a library that reaches the rooms above", {"low/CMakeLists.txt": "qs_room(qs_low LINKS ZLIB::ZLIB)\n"},
             "low/CMakeLists.txt:1: qs_low links ZLIB::ZLIB PUBLIC: a room links its libraries PRIVATE"),
            ("Qt in a Qt-free room", {"mid/core/CMakeLists.txt": "qs_room(qs_core LINKS qs_low Qt6::Core)\n"},
             "mid/core/CMakeLists.txt:1: qs_core of the Qt-free room core links Qt6::Core"),
            ("a library of no table", {"side/CMakeLists.txt": "qs_room(qs_side QT LINKS qs_low)\n"
                                                              "target_link_libraries(qs_side PRIVATE zstd)\n"},
             "side/CMakeLists.txt:2: qs_side links zstd, which no room and no library of the tables is"),
        ]
        self.each_reports_one_fault(cases)

    def test_faults_of_the_table_itself_are_reported(self):
        cases = [
            ("an unknown room", ("| `mid` | `mid/` | yes | `core` |", "| `mid` | `mid/` | yes | `core` `lo` |"),
             "README.md: room mid may include an unknown room lo"),
            ("an arrow that points upward", ("| `low` | `low/` | no | |", "| `low` | `low/` | no | `top` |"),
             "README.md: room low may include top, which is not below it"),
            ("an arrow to the room itself", ("| `side` | `side/` | yes | `low` |", "| `side` | `side/` | yes | `side` |"),
             "README.md: room side may include side, which is not below it"),
            ("an unknown library", ("| no | | `zlib` |", "| no | | `zstd` |"),
             "README.md: room low may include an unknown library zstd"),
            ("files instead of a folder", ("| `mid/core/` |", "| `mid/Core.*` |"),
             "README.md: room core names mid/Core.*, not a folder"),
            ("an arrow the others reach", ("| yes | `side` `core` |", "| yes | `side` `core` `low` |"),
             "README.md: room top names low, which it reaches through core: the table holds direct arrows only"),
            ("an arrow no include follows", ("| `side` | `side/` | yes | `low` |", "| `side` | `side/` | yes | `core` |"),
             "README.md: room side names core, which none of its files includes"),
        ]
        for name, (old, new), expected in cases:
            with self.subTest(name):
                self.assertIn(old, README)
                folder, root = tree(BASE)
                with folder:
                    (root / "README.md").write_text(README.replace(old, new), encoding="utf-8")
                    self.assertIn(expected, checker.check(root))

    def test_the_command_fails_on_a_fault(self):
        folder, root = tree({**BASE, "low/Low.cpp": '#include "top/main.cpp"\n'})
        with folder:
            self.assertEqual(checker.main(["check", str(root)]), 1)
            (root / "low/Low.cpp").unlink()
            self.assertEqual(checker.main(["check", str(root)]), 0)


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False).result.wasSuccessful() else 1)
