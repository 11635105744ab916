#!/usr/bin/env python3
"""Reads a file that an export wrote with someone else's code and prints
what it found, one value a line: KEY<TAB>VALUE as JSON.

  readers.py csv FILE    row/column (1-based)
  readers.py xlsx FILE   sheets; SHEET/row/column as [type, value]; SHEET/width/column;
                         SHEET/formulas (how many cells hold formulas)
  readers.py ics FILE    events; event/N/PROPERTY (DTSTART and DTEND as [type, iso])
  readers.py zip FILE    names; extracted into FILE.d; sha256sum (its exit code checking
                         the package's manifest.sha256 there)
"""
import csv
import datetime
import json
import sys


def out(key, value):
    print(key + "\t" + json.dumps(value, ensure_ascii=False))


def typed(value):
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        return [type(value).__name__, value.isoformat()]
    return [type(value).__name__, value]


def read_csv(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f, strict=True))
    out("rows", len(rows))
    for r, row in enumerate(rows, 1):
        out("%d/columns" % r, len(row))
        for c, value in enumerate(row, 1):
            out("%d/%d" % (r, c), value)


def read_zip(path):
    import subprocess
    import zipfile
    with zipfile.ZipFile(path) as z:
        out("names", z.namelist())
        z.extractall(path + ".d")
    checked = subprocess.run(["sha256sum", "--check", "--quiet", "manifest.sha256"], cwd=path + ".d")
    out("sha256sum", checked.returncode)


def read_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    out("sheets", book.sheetnames)
    for sheet in book.worksheets:
        out(sheet.title + "/rows", sheet.max_row)
        for key, dim in sheet.column_dimensions.items():
            out("%s/width/%s" % (sheet.title, key), dim.width)
        formulas = 0
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is not None:
                    out("%s/%d/%d" % (sheet.title, cell.row, cell.column), typed(cell.value))
                if cell.data_type == "f":
                    formulas += 1
        out(sheet.title + "/formulas", formulas)


def read_ics(path):
    import icalendar
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    events = calendar.walk("VEVENT")
    out("events", len(events))
    for n, event in enumerate(events, 1):
        for key in ("UID", "SUMMARY", "DESCRIPTION", "LOCATION"):
            if key in event:
                out("event/%d/%s" % (n, key), str(event.get(key)))
        for key in ("DTSTART", "DTEND"):
            out("event/%d/%s" % (n, key), typed(event.decoded(key)))


if __name__ == "__main__":
    {"csv": read_csv, "xlsx": read_xlsx, "ics": read_ics, "zip": read_zip}[sys.argv[1]](sys.argv[2])
