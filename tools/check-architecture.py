#!/usr/bin/env python3
"""Holds the arrows between the rooms of the source tree.

Reads two tables from README.md. The rooms table (after the line
"<!-- rooms -->") names each room, the folders it holds, whether it may use
Qt, the rooms it may include and the third-party libraries it may include;
its rows run from the bottom of the house up, so a room may only name rooms
of earlier rows. The libraries table (after "<!-- libraries -->") names each
third-party library by its headers. Then it reads every #include of every
C and C++ file of the tree, in either form, and reports each one that points
at a room the including room may not use, each Qt header in a Qt-free room,
each header of a library the room does not name, and each file that lies in
no room at all.

    check-architecture.py [root]        exit 0 when every arrow holds, 1 otherwise
"""
import re
import sys
from dataclasses import dataclass, field
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".hh", ".hpp", ".hxx", ".c", ".cc", ".cpp", ".cxx", ".inl", ".ipp"}
SKIPPED_FOLDERS = {".git", "build", "build-asan", "fuzz-clang"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Q[A-Z]\w*|Qt\w*(/.*)?|q\w+\.h)$")
# A test folder may use the libraries marked for tests whatever its room.
TEST_FOLDER = re.compile(r"(^|/)(tests|testing)/")


@dataclass
class Room:
    name: str
    paths: list
    qt: bool
    may_include: set = field(default_factory=set)
    libraries: set = field(default_factory=set)
    row: int = 0


@dataclass
class Library:
    name: str
    headers: list
    in_tests: bool


def table_rows(lines, marker, readme):
    """The cells of each row of the table that follows the marker line."""
    try:
        start = lines.index(marker) + 1
    except ValueError:
        raise SystemExit(f"{readme}: no '{marker}' table")
    rows = []
    for line in lines[start:]:
        if not line.startswith("|"):
            if rows:
                break
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if set(cells[0]) <= set("-: ") or cells[0] in ("room", "library"):
            continue
        rows.append(cells)
    if not rows:
        raise SystemExit(f"{readme}: the table after '{marker}' is empty")
    return rows


def words(cell):
    return {word.strip("`") for word in re.split(r"[,\s]+", cell) if word.strip("`")}


def read_tables(readme: Path):
    lines = readme.read_text(encoding="utf-8").splitlines()
    rooms = []
    for number, cells in enumerate(table_rows(lines, "<!-- rooms -->", readme)):
        cells += [""] * (5 - len(cells))
        name, paths, qt, uses, libraries = cells[:5]
        rooms.append(Room(name=name.strip("`"), paths=re.findall(r"`([^`]+)`", paths),
                          qt=qt.lower().startswith("y"), may_include=words(uses),
                          libraries=words(libraries), row=number))
    libraries = []
    if "<!-- libraries -->" in lines:
        for cells in table_rows(lines, "<!-- libraries -->", readme):
            cells += [""] * (3 - len(cells))
            libraries.append(Library(name=cells[0].strip("`"), headers=re.findall(r"`([^`]+)`", cells[1]),
                                     in_tests=cells[2].lower().startswith("y")))
    return rooms, libraries


def read_rooms(readme: Path):
    return read_tables(readme)[0]


def room_of(rooms, path: str):
    """The room whose deepest folder holds the path."""
    best = None
    for room in rooms:
        for folder in room.paths:
            if path.startswith(folder) and (best is None or len(folder) > best[1]):
                best = (room, len(folder))
    return best[0] if best else None


def library_of(libraries, header: str):
    for library in libraries:
        for pattern in library.headers:
            if header == pattern or (pattern.endswith("/") and header.startswith(pattern)):
                return library
    return None


def table_faults(rooms, libraries):
    faults = []
    by_name = {room.name: room for room in rooms}
    library_names = {library.name for library in libraries}
    for room in rooms:
        for folder in room.paths:
            if not folder.endswith("/"):
                faults.append(f"README.md: room {room.name} names {folder}, not a folder")
        for used in sorted(room.may_include - {"*"}):
            if used not in by_name:
                faults.append(f"README.md: room {room.name} may include an unknown room {used}")
            elif by_name[used].row >= room.row:
                faults.append(f"README.md: room {room.name} may include {used}, which is not below it")
        for used in sorted(room.libraries - {"*"}):
            if used not in library_names:
                faults.append(f"README.md: room {room.name} may include an unknown library {used}")
    return faults


def include_faults(root: Path, file: Path, path: str, room, rooms, libraries):
    faults = []
    text = file.read_text(encoding="utf-8", errors="replace")
    in_tests = bool(TEST_FOLDER.search(path))
    for number, line in enumerate(text.splitlines(), 1):
        found = INCLUDE.match(line)
        if not found:
            continue
        kind, header = found.groups()
        where = f"{path}:{number}"
        # Every room has the top of the tree on its include path, so either
        # form may name a file of ours; a quoted one may also name a file
        # beside the including one. Anything else is the system's, a
        # library's, or generated (ui_*.h).
        target = header if (root / header).is_file() else None
        if target is None and kind == '"' and (file.parent / header).is_file():
            target = (file.parent / header).resolve().relative_to(root.resolve()).as_posix()
        if target is not None:
            used = room_of(rooms, target)
            if used is None or used is room or "*" in room.may_include or used.name in room.may_include:
                continue
            faults.append(f"{where}: {room.name} may not include {target} (room {used.name})")
        elif QT_HEADER.match(header):
            if not room.qt:
                faults.append(f"{where}: Qt header <{header}> in the Qt-free room {room.name}")
        else:
            library = library_of(libraries, header)
            if library is None or "*" in room.libraries or library.name in room.libraries:
                continue
            if in_tests and library.in_tests:
                continue
            faults.append(f"{where}: {room.name} may not include <{header}> (library {library.name})")
    return faults


def check(root: Path):
    rooms, libraries = read_tables(root / "README.md")
    faults = table_faults(rooms, libraries)
    for file in sorted(root.rglob("*")):
        relative = file.relative_to(root)
        if file.suffix not in SOURCE_SUFFIXES or not file.is_file():
            continue
        if relative.parts[0] in SKIPPED_FOLDERS or relative.parts[0].startswith("."):
            continue
        path = relative.as_posix()
        room = room_of(rooms, path)
        if room is None:
            faults.append(f"{path}: lies in no room of the README's table")
            continue
        faults += include_faults(root, file, path, room, rooms, libraries)
    return faults


def main(argv):
    root = Path(argv[1] if len(argv) > 1 else Path(__file__).resolve().parent.parent)
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) against the rooms and libraries tables of README.md")
        return 1
    print("every include follows the rooms and libraries tables of README.md")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
