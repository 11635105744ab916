#!/usr/bin/env python3
"""Turns a release of the npm package chinese-days into the compact
arrangement file that the working calendar compiles in.

    npm pack chinese-days            # chinese-days-<version>.tgz
    tools/convert-holidays.py chinese-days-<version>.tgz calendar/core/data

The package's dist/chinese-days.json maps dates to "English,中文,N" in three
tables: the days off of each year's holiday breaks (holidays), the weekend
days worked in their place (workdays) and the days off given in lieu
(inLieuDays). The output keeps exactly those three sets of dates with the
Chinese name of their break, one line per year and break:

    2026 春节 off 0215-0223 work 0214 0228 lieu 0220 0223

Days are MMDD within the line's year; a run of consecutive days is written
MMDD-MMDD. The file is named arrangements.txt and begins with comment lines
that name the source, its version and its licence. The script reads the
file it wrote back and fails unless it holds the same dates and names.
"""
import argparse
import datetime
import json
import re
import sys
import tarfile
from pathlib import Path

TABLES = (("holidays", "off"), ("workdays", "work"), ("inLieuDays", "lieu"))
OUTPUT_NAME = "arrangements.txt"
NAME = re.compile(r"^[^\s,#]{1,40}$")


def read_package(tgz: Path):
    with tarfile.open(tgz, "r:gz") as archive:
        def member(name):
            handle = archive.extractfile(f"package/{name}")
            if handle is None:
                raise SystemExit(f"{tgz}: no package/{name}")
            return handle.read()
        manifest = json.loads(member("package.json"))
        data = json.loads(member("dist/chinese-days.json"))
        licence = member("LICENSE").decode("utf-8")
    return manifest, data, licence


def read_tables(data):
    """{(year, name): {kind: [dates]}} from the package's three tables."""
    if not isinstance(data, dict):
        raise SystemExit("chinese-days.json: not an object")
    lines = {}
    for table, kind in TABLES:
        entries = data.get(table)
        if not isinstance(entries, dict):
            raise SystemExit(f"chinese-days.json: no table {table}")
        for text, value in entries.items():
            day = datetime.date.fromisoformat(text)
            if day.isoformat() != text:
                raise SystemExit(f"{table}: {text!r} is not a date")
            parts = value.split(",") if isinstance(value, str) else []
            if len(parts) < 2 or not NAME.match(parts[1]):
                raise SystemExit(f"{table} {text}: no Chinese name in {value!r}")
            lines.setdefault((day.year, parts[1]), {}).setdefault(kind, []).append(day)
    return lines


def runs(days):
    """MMDD and MMDD-MMDD texts for the sorted days of one year."""
    out, start, last = [], None, None
    for day in sorted(days) + [None]:
        if start is not None and (day is None or day - last != datetime.timedelta(days=1)):
            first = start.strftime("%m%d")
            out.append(first if start == last else f"{first}-{last.strftime('%m%d')}")
            start = None
        if day is not None:
            start = start or day
            last = day
    return out


def write_text(manifest, lines, licence):
    first_line = licence.strip().splitlines()
    copyright_line = next((line for line in first_line if line.lower().startswith("copyright")), "")
    years = sorted({year for year, _ in lines})
    header = [
        "# Holiday arrangements of the State Council, one line per year and break:",
        "#   <year> <break> off <days off> work <weekend days worked> lieu <days off given in lieu>",
        "# Days are MMDD within the year; MMDD-MMDD is a run of consecutive days.",
        f"# Source: npm package {manifest['name']} {manifest['version']}, dist/chinese-days.json",
        f"# Licence: {manifest.get('license', '?')}; {copyright_line}",
        f"# Made by tools/convert-holidays.py; years {years[0]}-{years[-1]}",
        f"source {manifest['name']} {manifest['version']}",
    ]
    body = []
    for (year, name) in sorted(lines, key=lambda key: (key[0], min(min(v) for v in lines[key].values()))):
        kinds = lines[(year, name)]
        words = [str(year), name]
        for _, kind in TABLES:
            if kind in kinds:
                words += [kind] + runs(kinds[kind])
        body.append(" ".join(words))
    return "\n".join(header + body) + "\n"


def read_back(text):
    """The same shape as read_tables, from the written text."""
    lines = {}
    for line in text.splitlines():
        if not line or line.startswith("#") or line.startswith("source "):
            continue
        words = line.split()
        year, name, kind = int(words[0]), words[1], None
        for word in words[2:]:
            if word in ("off", "work", "lieu"):
                kind = word
                continue
            first, _, last = word.partition("-")
            start = datetime.date(year, int(first[:2]), int(first[2:]))
            end = datetime.date(year, int(last[:2]), int(last[2:])) if last else start
            while start <= end:
                lines.setdefault((year, name), {}).setdefault(kind, []).append(start)
                start += datetime.timedelta(days=1)
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("package", type=Path, help="the .tgz that `npm pack chinese-days` wrote")
    parser.add_argument("folder", type=Path, help="where arrangements.txt goes (calendar/core/data)")
    args = parser.parse_args()

    manifest, data, licence = read_package(args.package)
    if manifest.get("name") != "chinese-days":
        raise SystemExit(f"{args.package}: not the chinese-days package")
    lines = read_tables(data)
    text = write_text(manifest, lines, licence)

    normalise = lambda shape: {key: {k: sorted(v) for k, v in kinds.items()} for key, kinds in shape.items()}
    if normalise(read_back(text)) != normalise(lines):
        raise SystemExit("the written arrangement does not read back as the package's dates")
    target = args.folder / OUTPUT_NAME
    target.write_text(text, encoding="utf-8")
    (args.folder / "LICENSE.chinese-days").write_text(licence, encoding="utf-8")
    total = sum(len(days) for kinds in lines.values() for days in kinds.values())
    print(f"{target}: {len(lines)} breaks, {total} dates, {manifest['name']} {manifest['version']}")


if __name__ == "__main__":
    sys.exit(main())
