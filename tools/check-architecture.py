#!/usr/bin/env python3
"""Holds the arrows between the rooms of the source tree.

Reads two tables from README.md. The rooms table (after the line
"<!-- rooms -->") names each room, the folders it holds, whether it may use
Qt, the rooms it uses directly and the third-party libraries it may include;
its rows run from the bottom of the house up, so a room may only name rooms
of earlier rows. A room may include the rooms of its row and, through them,
every room they may include (the closure of its arrows); its row names only
the direct arrows, each used by an include of the room, none reached through
another. The libraries table (after "<!-- libraries -->") names each
third-party library by its headers and by the names CMake links it with.

Then it reads every #include of every C and C++ file of the tree (templates
such as X.cpp.in included), in either form, and reports each one that points
at a room the including room may not use, each Qt header in a Qt-free room,
each header of a library the room does not name, each include through a
macro (which it cannot follow), and each file that lies in no room at all.
And it reads the link lines of every CMakeLists.txt: a target of a room may
link the libraries of the rooms it may include, the third-party libraries its
row names (a room's library links them PRIVATE, so they reach no room above)
and Qt when its row allows Qt, and nothing else.

    check-architecture.py [root]        exit 0 when every arrow holds, 1 otherwise
"""
import re
import sys
from dataclasses import dataclass, field
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".hh", ".hpp", ".hxx", ".c", ".cc", ".cpp", ".cxx", ".inl", ".ipp"}
# A template a build step turns into a source (X.cpp.in into X.cpp).
TEMPLATE_SUFFIX = ".in"
SKIPPED_FOLDERS = {".git", "build", "build-asan", "fuzz-clang"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# "#include NAME" or "#include NAME(x)": a header named by a macro.
MACRO_INCLUDE = re.compile(r"^\s*#\s*include\s*([A-Za-z_]\w*(\s*\(.*\))?)\s*(//.*|/\*.*)?$")
QT_HEADER = re.compile(r"^(Q[A-Z]\w*|Qt\w*(/.*)?|q\w+\.h)$")
# A test folder may use the libraries marked for tests whatever its room.
TEST_FOLDER = re.compile(r"(^|/)(tests|testing)/")
# Libraries of the system, open to every room as its headers are.
SYSTEM_LINKS = {"dl", "m", "pthread", "rt", "Threads::Threads"}
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES",
                 "debug", "optimized", "general"}


@dataclass
class Room:
    name: str
    paths: list
    qt: bool
    may_include: set = field(default_factory=set)
    libraries: set = field(default_factory=set)
    row: int = 0
    reach: set = field(default_factory=set)  # the rooms it may include: its arrows and theirs


@dataclass
class Library:
    name: str
    headers: list
    in_tests: bool
    links: list = field(default_factory=list)


@dataclass
class Target:
    name: str
    where: str  # the CMakeLists.txt that makes it, and its line
    folder: str  # the folder of that file, "" for the top
    sources: list = field(default_factory=list)
    is_room_library: bool = False
    links: list = field(default_factory=list)  # (name, visibility, where)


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
            cells += [""] * (4 - len(cells))
            libraries.append(Library(name=cells[0].strip("`"), headers=re.findall(r"`([^`]+)`", cells[1]),
                                     in_tests=cells[2].lower().startswith("y"),
                                     links=re.findall(r"`([^`]+)`", cells[3])))
    derive_reach(rooms)
    return rooms, libraries


def derive_reach(rooms):
    """Each room's closure of arrows, from the bottom row up."""
    by_name = {room.name: room for room in rooms}
    for room in rooms:
        if "*" in room.may_include:
            room.reach = {other.name for other in rooms if other is not room}
            continue
        for used in room.may_include:
            below = by_name.get(used)
            if below is not None and below.row < room.row:
                room.reach |= {used} | below.reach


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
            else:
                through = sorted(other for other in room.may_include - {used}
                                 if other in by_name and used in by_name[other].reach)
                if through:
                    faults.append(f"README.md: room {room.name} names {used}, which it reaches through "
                                  f"{through[0]}: the table holds direct arrows only")
        for used in sorted(room.libraries - {"*"}):
            if used not in library_names:
                faults.append(f"README.md: room {room.name} may include an unknown library {used}")
    return faults


def is_source(file: Path):
    name = file.name
    if name.endswith(TEMPLATE_SUFFIX):
        name = name[: -len(TEMPLATE_SUFFIX)]
    return Path(name).suffix in SOURCE_SUFFIXES


def include_faults(root: Path, file: Path, path: str, room, rooms, libraries, used_rooms=None):
    faults = []
    text = file.read_text(encoding="utf-8", errors="replace")
    in_tests = bool(TEST_FOLDER.search(path))
    for number, line in enumerate(text.splitlines(), 1):
        where = f"{path}:{number}"
        found = INCLUDE.match(line)
        if not found:
            macro = MACRO_INCLUDE.match(line)
            if macro:
                faults.append(f"{where}: an include through a macro ({macro.group(1).strip()}) cannot be checked: "
                              f"name the header")
            continue
        kind, header = found.groups()
        # Every room has the top of the tree on its include path, so either
        # form may name a file of ours; a quoted one may also name a file
        # beside the including one. Anything else is the system's, a
        # library's, or generated (ui_*.h).
        target = header if (root / header).is_file() else None
        if target is None and kind == '"' and (file.parent / header).is_file():
            target = (file.parent / header).resolve().relative_to(root.resolve()).as_posix()
        if target is not None:
            used = room_of(rooms, target)
            if used is not None and used is not room and used_rooms is not None:
                used_rooms.setdefault(room.name, set()).add(used.name)
            if used is None or used is room or used.name in room.reach:
                continue
            faults.append(f"{where}: {room.name} may not include {target} (room {used.name})")
        elif QT_HEADER.match(header) and library_of(libraries, header) is None:
            # A header a library of the table names (qrencode.h) is that
            # library's, whatever its name looks like.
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


def unused_arrow_faults(rooms, used_rooms):
    """Arrows of the table that no include of the room follows."""
    faults = []
    by_name = {room.name: room for room in rooms}
    for room in rooms:
        if "*" in room.may_include:
            continue
        uses = used_rooms.get(room.name, set())
        for arrow in sorted(room.may_include):
            if arrow in by_name and arrow not in uses:
                faults.append(f"README.md: room {room.name} names {arrow}, which none of its files includes")
    return faults


# ---- CMake ----

COMMAND = re.compile(r"([A-Za-z_]\w*)\s*\(")


def cmake_commands(text):
    """(name, arguments, line) of each command of a CMake file, comments left out."""
    kept, quoted, at = [], False, 0
    while at < len(text):
        char = text[at]
        if char == "\\" and quoted:
            kept.append(text[at: at + 2])
            at += 2
            continue
        if char == '"':
            quoted = not quoted
        elif char == "#" and not quoted:
            end = text.find("\n", at)
            at = len(text) if end < 0 else end
            continue
        kept.append(char)
        at += 1
    text = "".join(kept)
    commands = []
    at = 0
    while True:
        found = COMMAND.search(text, at)
        if not found:
            return commands
        depth, end = 1, found.end()
        while end < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[end], 0)
            end += 1
        body = text[found.end(): end - 1]
        commands.append((found.group(1).lower(), re.findall(r'"[^"]*"|[^\s()]+', body),
                         text.count("\n", 0, found.start()) + 1))
        at = end


def read_targets(root: Path):
    """Every target the CMake files of the tree make, with what each links."""
    targets = {}
    lists = sorted(file for file in root.rglob("CMakeLists.txt")
                   if not (file.relative_to(root).parts[0] in SKIPPED_FOLDERS
                           or file.relative_to(root).parts[0].startswith(".")))
    for file in lists:
        relative = file.relative_to(root).as_posix()
        folder = file.parent.relative_to(root).as_posix()
        folder = "" if folder == "." else folder + "/"
        in_function = 0
        for name, arguments, line in cmake_commands(file.read_text(encoding="utf-8", errors="replace")):
            where = f"{relative}:{line}"
            if name in ("function", "macro"):
                in_function += 1
            elif name in ("endfunction", "endmacro"):
                in_function -= 1
            if in_function or not arguments or "${" in arguments[0]:
                continue
            if name == "qs_room":
                links = arguments[arguments.index("LINKS") + 1:] if "LINKS" in arguments else []
                targets[arguments[0]] = Target(arguments[0], where, folder, is_room_library=True,
                                               links=[(link, "PUBLIC", where) for link in links])
            elif name in ("add_library", "add_executable"):
                if "IMPORTED" in arguments or "ALIAS" in arguments:
                    continue
                sources = [folder + source for source in arguments[1:]
                           if source not in ("STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE")
                           and "$" not in source]
                targets[arguments[0]] = Target(arguments[0], where, folder, sources=sources)
            elif name == "target_link_libraries" and arguments[0] in targets:
                visibility = "PUBLIC"
                for link in arguments[1:]:
                    if link in LINK_KEYWORDS:
                        visibility = link
                    else:
                        targets[arguments[0]].links.append((link, visibility, where))
    return targets


def is_test_target(target):
    """Made in a test folder, or from the files of one alone."""
    if TEST_FOLDER.search(target.folder):
        return True
    return bool(target.sources) and all(TEST_FOLDER.search(source) for source in target.sources)


def rooms_of_target(targets, rooms, name, seen=None):
    """The rooms of a target of the tree; a target outside every room (the
    whole program's collections) stands for the rooms of what it links."""
    seen = set() if seen is None else seen
    if name in seen or name not in targets:
        return set()
    seen.add(name)
    target = targets[name]
    room = room_of(rooms, target.folder)
    if room is not None:
        return {room.name}
    found = set()
    for link, _, _ in target.links:
        found |= rooms_of_target(targets, rooms, link, seen)
    return found


def link_faults(rooms, libraries, targets):
    faults = []
    by_link = {link: library for library in libraries for link in library.links}
    for target in targets.values():
        room = room_of(rooms, target.folder)
        if room is None or "*" in room.may_include:
            continue
        in_tests = is_test_target(target)
        for link, visibility, where in target.links:
            if link.startswith("$<") or link in SYSTEM_LINKS:
                continue
            if link in targets:
                beyond = sorted(used for used in rooms_of_target(targets, rooms, link)
                                if used != room.name and used not in room.reach)
                if beyond:
                    faults.append(f"{where}: {target.name} of room {room.name} may not link {link} "
                                  f"(room{'s' if len(beyond) > 1 else ''} {', '.join(beyond)})")
            elif link.startswith("Qt6::") or link.startswith("Qt::"):
                if not room.qt:
                    faults.append(f"{where}: {target.name} of the Qt-free room {room.name} links {link}")
            elif link in by_link:
                library = by_link[link]
                if library.name not in room.libraries and "*" not in room.libraries and not (
                        in_tests and library.in_tests):
                    faults.append(f"{where}: {target.name} of room {room.name} may not link {link} "
                                  f"(library {library.name})")
                elif not in_tests and visibility != "PRIVATE":
                    faults.append(f"{where}: {target.name} links {link} {visibility}: a room links its "
                                  f"libraries PRIVATE, so they reach no room above")
            elif "${" not in link or link.startswith("${") and link.endswith("}"):
                faults.append(f"{where}: {target.name} links {link}, which no room and no library of the "
                              f"tables is")
    return faults


def check(root: Path):
    rooms, libraries = read_tables(root / "README.md")
    faults = table_faults(rooms, libraries)
    used_rooms = {}
    for file in sorted(root.rglob("*")):
        relative = file.relative_to(root)
        if not is_source(file) or not file.is_file():
            continue
        if relative.parts[0] in SKIPPED_FOLDERS or relative.parts[0].startswith("."):
            continue
        path = relative.as_posix()
        room = room_of(rooms, path)
        if room is None:
            faults.append(f"{path}: lies in no room of the README's table")
            continue
        faults += include_faults(root, file, path, room, rooms, libraries, used_rooms)
    faults += unused_arrow_faults(rooms, used_rooms)
    faults += link_faults(rooms, libraries, read_targets(root))
    return faults


def main(argv):
    root = Path(argv[1] if len(argv) > 1 else Path(__file__).resolve().parent.parent)
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) against the rooms and libraries tables of README.md")
        return 1
    print("every include and every link follows the rooms and libraries tables of README.md")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
