#!/usr/bin/env python3
"""Draws each sheet of a workbook as a spreadsheet program lays it out
(column widths, number formats, wrapped notes), one PNG per sheet, for a
person to look at: render_workbook.py BOOK.xlsx FOLDER"""
import datetime
import os
import sys

import openpyxl
from PIL import Image, ImageDraw, ImageFont

FONT = ImageFont.truetype("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 13)
CHAR_PX, LINE_PX, ROWS = 7, 18, 40


def shown(cell):
    value = cell.value
    if value is None:
        return ""
    if isinstance(value, datetime.datetime):
        return value.strftime("%Y-%m-%d %H:%M:%S" if "h" in cell.number_format else "%Y-%m-%d")
    if isinstance(value, (int, float)) and "0.00" in cell.number_format:
        return ("+" if cell.number_format.startswith("+") and value > 0 else "") + "%.2f" % value
    return str(value)


def render(sheet, path):
    letters = [openpyxl.utils.get_column_letter(c) for c in range(1, sheet.max_column + 1)]
    widths = [int((sheet.column_dimensions[l].width or 8.43) * CHAR_PX) for l in letters]
    rows = list(sheet.iter_rows(max_row=min(sheet.max_row, ROWS)))
    heights = [LINE_PX * max([1] + [len(shown(c).split("\n")) for c in row]) for row in rows]
    image = Image.new("RGB", (sum(widths) + 1, sum(heights) + 1), "white")
    draw = ImageDraw.Draw(image)
    y = 0
    for row, height in zip(rows, heights):
        x = 0
        for cell, width in zip(row, widths):
            fill = "#DDEBF7" if cell.font and cell.font.b else "white"
            draw.rectangle([x, y, x + width, y + height], fill=fill, outline="#c0c0c0")
            for n, line in enumerate(shown(cell).split("\n")):
                draw.text((x + 3, y + 2 + n * LINE_PX), line, font=FONT, fill="black")
            x += width
        y += height
    image.save(path)
    print(path)


if __name__ == "__main__":
    book = openpyxl.load_workbook(sys.argv[1])
    for index, sheet in enumerate(book.worksheets, 1):
        render(sheet, os.path.join(sys.argv[2], "sheet%d.png" % index))
