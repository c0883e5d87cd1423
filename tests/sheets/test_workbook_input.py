"""apply of a workbook: edited with openpyxl as a user would, and taken through LibreOffice."""
import subprocess

import openpyxl
import pytest

from conftest import EXAMPLES, SOFFICE, csv_rows, run, tool

MODEL = EXAMPLES / "model.tavex.xml"


def test_unchanged_workbook_gives_the_document(document, tmp_path):
    workbook = tmp_path / "table.xlsx"
    workbook.write_bytes(tool("load", "--format", "xlsx", "--quiet", document))
    assert tool("apply", "--quiet", document, workbook) == document.read_bytes()


# (cell, value as openpyxl stores it, the Color and Show rows' cells expected, or the refusal)
EDITS = [
    ("E3", "000080", {("wall-1", "VPMesh"): {"Color": "000080"}}, None),
    ("C2", False, {("wall-1", "VPGlobal"): {"Show": "false"}}, None),
    ("G4", 0.7, {("wall-1", "VPEdge"): {"Width": "0.7"}}, None),
    ("E3", 80, None, "t.xlsx: sheet properties, cell E3: column Color: 80 is a number, not text; "
                     "a spreadsheet drops leading zeros (000080?)"),
    ("A3", 7, None, "t.xlsx: sheet properties, cell A3: column id: 7 is a number, not text"),
    ("E3", "=A1", None, "t.xlsx: sheet properties, cell E3: column Color: a formula (=A1), not text"),
    ("C2", "maybe", None, "t.xlsx: sheet properties, cell C2: column Show:"),
    ("J2", "a note", None, "t.xlsx: sheet properties, cell J2: column J has no name"),
]


@pytest.mark.parametrize("cell, value, expected, refusal", EDITS)
def test_workbook_edited_with_openpyxl(tmp_path, cell, value, expected, refusal):
    workbook = tmp_path / "t.xlsx"
    workbook.write_bytes(tool("load", "--format", "xlsx", "--quiet", MODEL))
    book = openpyxl.load_workbook(workbook)
    book.worksheets[0][cell] = value
    book.save(workbook)
    done = run("apply", "--quiet", MODEL, "t.xlsx", cwd=tmp_path)
    if refusal is not None:
        assert done.returncode == 1
        assert done.stdout == b""
        assert f"tavex-gps: {refusal}".encode() in done.stderr
        return
    assert done.returncode == 0, done.stderr
    edited = tmp_path / "edited.xml"
    edited.write_bytes(done.stdout)
    rows = csv_rows(tool("load", "--format", "csv", "--quiet", edited))
    header = rows[0]
    for (object_id, group), cells in expected.items():
        row = next(row for row in rows if row[0] == object_id and row[1] == group)
        for name, text in cells.items():
            assert row[header.index(name)] == text


@pytest.mark.skipif(not SOFFICE, reason="soffice (Debian's libreoffice-calc-nogui) is missing")
def test_workbook_through_libreoffice(tmp_path):
    """.xlsx to .ods and to .xlsx again by LibreOffice, each applied: the same document."""
    document = tmp_path / "model.xml"
    document.write_bytes(MODEL.read_bytes())
    edited = tmp_path / "edited.xml"
    edited.write_bytes(tool("set", "--quiet", document, "--id", "wall-*", "VPMesh.Color=000080", "VPEdge.Width=0.7"))
    workbook = tmp_path / "table.xlsx"
    workbook.write_bytes(tool("load", "--format", "xlsx", "--quiet", edited))
    profile = f"-env:UserInstallation=file://{tmp_path}/profile"
    for target in ("ods", "xlsx"):
        out = tmp_path / target
        subprocess.run([SOFFICE, "--headless", profile, "--convert-to", target, "--outdir", out, workbook],
                       check=True, capture_output=True, timeout=120)
        assert tool("apply", "--quiet", document, out / f"table.{target}") == edited.read_bytes()
