"""load --format xlsx and diff --format xlsx, read with openpyxl, a reader that is not ours."""
import os
import pty
import subprocess

import openpyxl
import pytest

from conftest import EXAMPLES, TOOL, csv_rows, run, tool

GROUPS = ["VPGlobal", "VPMesh", "VPEdge", "VPLine", "VPPoint", "VPAsm"]
LINE_TYPES = ["SOLID", "DOTTED", "DASHED", "DOT-DASHED", "PHANTOM", "SMALLDOT", "JIS-AXIS"]
SYMBOLS = ["NOTUSED", "CROSS", "PLUS", "CONCENTRIC", "COINCIDENT", "FULLCIRCLE", "FULLSQUARE", "STAR", "DOT",
           "SMALLDOT"]


def luminance(rgb):
    def linear(channel):
        value = channel / 255
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4
    red, green, blue = (int(rgb[n:n + 2], 16) for n in (0, 2, 4))
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue)


def readable_text_on(rgb):
    """Black or white, whichever contrasts more with the colour."""
    shade = luminance(rgb)
    return "FF000000" if (shade + 0.05) / 0.05 >= 1.05 / (shade + 0.05) else "FFFFFFFF"


def sheet_rows(sheet):
    """Each row's cells as (text, type, fill, font colour); None for a cell that is not there."""
    rows = []
    for row in sheet.iter_rows():
        cells = []
        for cell in row:
            if cell.value is None:
                cells.append(None)
                continue
            fill = cell.fill.fgColor.rgb if cell.fill is not None and cell.fill.fill_type == "solid" else None
            font = cell.font.color.rgb if cell.font is not None and cell.font.color is not None else None
            cells.append((cell.value, cell.data_type, fill, font))
        rows.append(cells)
    return rows


def check_cells(table_rows, sheet, colour_cells):
    """The sheet holds the CSV's cells as text, the colours filled (unless left plain)."""
    rows = sheet_rows(sheet)
    assert len(rows) == len(table_rows)
    filled = set()
    for line, (expected, got) in enumerate(zip(table_rows, rows), start=1):
        got = got + [None] * (len(expected) - len(got))
        assert [cell[0] if cell else "" for cell in got] == expected, f"row {line}"
        for column, cell in enumerate(got):
            if cell is None:
                continue
            text, kind, fill, font = cell
            assert kind == "s", f"row {line}: {text!r} is not a text cell"
            if line > 1 and column in colour_cells(expected) and len(text) in (6, 8):
                if fill is not None:
                    assert fill == "FF" + text[:6].upper(), f"row {line}"
                    assert font == readable_text_on(text[:6]), f"row {line}"
                    filled.add(text[:6].upper())
            else:
                assert fill is None, f"row {line}: {text!r} is filled"
    return filled


def test_load_workbook_holds_the_csv_table(document, tmp_path):
    table = csv_rows(tool("load", "--format", "csv", "--quiet", "-j", "1", document))
    workbook = tmp_path / "table.xlsx"
    done = run("load", "--format", "xlsx", "-j", "1", document)
    assert done.returncode == 0, done.stderr
    workbook.write_bytes(done.stdout)
    # The same bytes on any jobs and from run to run: no clock time in the file.
    assert tool("load", "--format", "xlsx", "--quiet", "-j", "4", "--chunk-size", "5000", document) == done.stdout

    book = openpyxl.load_workbook(workbook)
    assert book.sheetnames == ["properties", "widths"]
    sheet = book["properties"]
    color = table[0].index("Color")
    filled = check_cells(table, sheet, lambda row: {color})
    colours = {row[color][:6].upper() for row in table[1:] if len(row[color]) in (6, 8)}
    if len(colours) <= 4000:
        assert filled == colours
        assert b"colours" not in done.stderr
    else:
        # The most used colours are filled, and standard error says so.
        assert len(filled) == 4000
        assert f"tavex-gps: the table has {len(colours)} colours: the 4000 most used are filled".encode() in done.stderr

    assert sheet.freeze_panes == "A2"
    assert sheet.auto_filter.ref == f"A1:H{len(table)}"
    assert sheet.cell(1, table[0].index("Width") + 1).comment.text == "millimetres"
    lists = {str(validation.sqref): validation.formula1 for validation in sheet.data_validations.dataValidation}
    column = {name: chr(ord("A") + n) for n, name in enumerate(table[0])}

    def listed(name, names):
        return lists[f"{column[name]}2:{column[name]}1048576"] == '"' + ",".join(names) + '"'

    assert listed("group", GROUPS)
    assert listed("Show", ["true", "false", "-"]) and listed("Pick", ["true", "false", "-"])
    assert listed("LineType", LINE_TYPES + ["-"]) and listed("Symbol", SYMBOLS + ["-"])
    assert len(lists) == 5
    for n, name in enumerate(table[0]):
        longest = max(len(row[n]) for row in table)
        assert sheet.column_dimensions[chr(ord("A") + n)].width >= longest

    widths = [line.split(" ") for line in tool("widths").decode().splitlines()]
    assert [[cell.value for cell in row] for row in book["widths"].iter_rows()] == [["Thickness", "Width"]] + widths


def test_diff_workbook_holds_the_csv_table(tmp_path):
    old = EXAMPLES / "model.tavex.xml"
    new = tmp_path / "new.xml"
    new.write_bytes(tool("set", old, "--id", "*", "VPMesh.Color=000080", "VPEdge.Width=-", "--quiet"))
    table = csv_rows(tool("diff", "--format", "csv", "--quiet", old, new))
    workbook = tmp_path / "diff.xlsx"
    workbook.write_bytes(tool("diff", "--format", "xlsx", "--quiet", old, new))
    book = openpyxl.load_workbook(workbook)
    assert book.sheetnames == ["differences", "widths"]
    header = table[0]
    # old and new are colours where the attribute is Color.
    colour_columns = lambda row: {header.index("old"), header.index("new")} if row[3] == "Color" else set()
    assert check_cells(table, book["differences"], colour_columns) >= {"000080"}


def test_workbook_is_refused_on_a_terminal():
    parent, child = pty.openpty()
    try:
        done = subprocess.run([TOOL, "load", "--format", "xlsx", EXAMPLES / "model.tavex.xml"], stdout=child,
                              stderr=subprocess.PIPE, check=False)
    finally:
        os.close(child)
        os.close(parent)
    assert done.returncode == 2
    assert b"--format xlsx writes a binary file" in done.stderr
