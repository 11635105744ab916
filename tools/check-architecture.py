#!/usr/bin/env python3
"""Holds the arrows between the rooms of the source tree.

Reads the table of rooms from README.md (the table that follows the line
"<!-- rooms -->"): each row names a room, the paths it holds, whether it may
use Qt, and the rooms it may include. Then reads every #include of every C++
file of the tree and reports each one that points at a room the including
room may not use, each Qt header in a Qt-free room, and each file that lies in
no room at all.

    check-architecture.py [root]        exit 0 when every arrow holds, 1 otherwise
"""
import fnmatch
import re
import sys
from dataclasses import dataclass, field
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
SKIPPED_FOLDERS = {".git", "build", "build-asan", "fuzz-clang"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Q[A-Z]\w*|Qt\w*/.*|q\w+\.h)$")


@dataclass
class Room:
    name: str
    paths: list
    qt: bool
    may_include: set = field(default_factory=set)


def read_rooms(readme: Path):
    """The rows of the rooms table in the README."""
    lines = readme.read_text(encoding="utf-8").splitlines()
    try:
        start = lines.index("<!-- rooms -->") + 1
    except ValueError:
        raise SystemExit(f"{readme}: no '<!-- rooms -->' table")
    rooms = []
    for line in lines[start:]:
        if not line.startswith("|"):
            if rooms:
                break
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) < 4 or cells[0] in ("room", "") or set(cells[0]) <= set("-: "):
            continue
        name, paths, qt, uses = cells[:4]
        rooms.append(Room(
            name=name.strip("`"),
            paths=re.findall(r"`([^`]+)`", paths),
            qt=qt.lower().startswith("y"),
            may_include={word.strip("`") for word in re.split(r"[,\s]+", uses) if word.strip("`")}))
    if not rooms:
        raise SystemExit(f"{readme}: the rooms table is empty")
    return rooms


def matches(pattern: str, path: str) -> bool:
    if pattern.endswith("/"):
        return path.startswith(pattern)
    return fnmatch.fnmatchcase(path, pattern)


def room_of(rooms, path: str):
    """The room whose most specific pattern holds the path (a file pattern
    before a folder, a deeper folder before a shallower one)."""
    best, best_rank = None, None
    for room in rooms:
        for pattern in room.paths:
            if matches(pattern, path):
                rank = (not pattern.endswith("/"), len(pattern))
                if best_rank is None or rank > best_rank:
                    best, best_rank = room, rank
    return best


def check(root: Path):
    rooms = read_rooms(root / "README.md")
    by_name = {room.name: room for room in rooms}
    faults = []
    for room in rooms:
        for used in room.may_include - {"*"}:
            if used not in by_name:
                faults.append(f"README.md: room {room.name} may include an unknown room {used}")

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
        text = file.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            found = INCLUDE.match(line)
            if not found:
                continue
            kind, header = found.groups()
            if kind == "<":
                if not room.qt and QT_HEADER.match(header):
                    faults.append(f"{path}:{number}: Qt header <{header}> in the Qt-free room {room.name}")
                continue
            # A quoted include names a path from the top of the tree, or one
            # beside the including file; anything else is generated (ui_*.h).
            target = header if (root / header).is_file() else None
            if target is None and (file.parent / header).is_file():
                target = (file.parent / header).resolve().relative_to(root.resolve()).as_posix()
            if target is None:
                continue
            used = room_of(rooms, target)
            if used is None or used is room or "*" in room.may_include or used.name in room.may_include:
                continue
            faults.append(f"{path}:{number}: {room.name} may not include {target} (room {used.name})")
    return faults


def main(argv):
    root = Path(argv[1] if len(argv) > 1 else Path(__file__).resolve().parent.parent)
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the rooms table of README.md")
        return 1
    print("every include follows the rooms table of README.md")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
