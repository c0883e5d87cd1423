"""The table in words from Python: read_table, apply_table and set against the tool's load --format csv,
apply and set, byte for byte."""
import csv
import io
import subprocess

import pytest
import tavex_gps

from conftest import EXAMPLES, TOOL, tool

MODEL = EXAMPLES / "model.tavex.xml"
COLUMNS = ["id", "group", "Show", "Pick", "Color", "LineType", "Width", "Symbol"]


def tool_rows(document, *options):
    return list(csv.DictReader(io.StringIO(tool("load", "--format", "csv", *options, document).decode(),
                                           newline="")))


def table_text(rows):
    text = io.StringIO(newline="")
    writer = csv.DictWriter(text, COLUMNS, lineterminator="\r\n")
    writer.writeheader()
    writer.writerows(rows)
    return text.getvalue().encode()


def edited(rows):
    """Every fifth row's colour red, every seventh's width dropped."""
    rows = [dict(row) for row in rows]
    for number, row in enumerate(rows):
        if row["group"] in ("VPMesh", "VPEdge", "VPLine", "VPPoint") and number % 5 == 0:
            row["Color"] = "ff0000"
        if row["group"] in ("VPEdge", "VPLine") and number % 7 == 0:
            row["Width"] = "-"
    return rows


def test_read_table_is_the_tools_csv(generated, bench_document):
    for document, jobs in [(MODEL, 1), (generated[0], 4), (bench_document, 8)]:
        expected = tool_rows(document)
        assert tavex_gps.read_table(document, jobs=jobs) == expected


def test_an_unchanged_table_gives_the_document_byte_for_byte(generated, bench_document):
    for document in [MODEL, generated[2], bench_document]:
        rows = tavex_gps.read_table(document)
        assert tavex_gps.apply_table(document, rows, jobs=4) == document.read_bytes()


def test_apply_table_writes_what_the_tool_applies_of_the_same_table(generated, bench_document, tmp_path):
    for document in [generated[0], bench_document]:
        rows = edited(tavex_gps.read_table(document))
        table = tmp_path / "table.csv"
        table.write_bytes(table_text(rows))
        expected = tool("apply", document, table)
        assert expected != document.read_bytes()
        assert tavex_gps.apply_table(document, rows) == expected
        assert tavex_gps.apply_table(document.read_bytes(), rows, jobs=4) == expected
    # Rows naming only some columns, a DataFrame of them with NaN for the cells left out, a copy in place.
    rows = [{"id": "wall-1", "group": "VPMesh", "Color": "00ff00"},
            {"id": "hidden-helper", "group": "VPLine", "Width": "0.7"},
            {"id": "hidden-helper", "group": "VPGlobal", "Show": "-"}]
    table = tmp_path / "some.csv"
    table.write_text("id,group,Color,Width,Show\r\n" + "".join(
        f"{row['id']},{row['group']},{row.get('Color', '')},{row.get('Width', '')},{row.get('Show', '')}\r\n"
        for row in rows))
    expected = tool("apply", MODEL, table)
    assert tavex_gps.apply_table(MODEL, rows) == expected
    copy = tmp_path / "copy.xml"
    copy.write_bytes(MODEL.read_bytes())
    assert tavex_gps.apply_table(copy, iter(rows), in_place=True) is None
    assert copy.read_bytes() == expected


def test_a_data_frame_of_the_table(generated, tmp_path):
    pandas = pytest.importorskip("pandas", reason="pandas is missing (Debian's python3-pandas)")
    frame = tavex_gps.read_table(generated[1], as_frame=True)
    assert list(frame.columns) == COLUMNS
    assert frame.to_dict("records") == tool_rows(generated[1])
    assert not frame.isna().any().any() and (frame == "").any().any()
    assert tavex_gps.apply_table(generated[1], frame) == generated[1].read_bytes()
    # The cells a DataFrame of some columns leaves out are NaN, and keep the attribute.
    rows = [{"id": "wall-1", "group": "VPMesh", "Color": "00ff00"}, {"id": "hidden-helper", "group": "VPLine"}]
    table = tmp_path / "some.csv"
    table.write_text("id,group,Color\r\nwall-1,VPMesh,00ff00\r\nhidden-helper,VPLine,\r\n")
    assert tavex_gps.apply_table(MODEL, pandas.DataFrame(rows)) == tool("apply", MODEL, table)


@pytest.mark.parametrize(
    "ids, changes, arguments",
    [
        ("wall-*", {"VPMesh.Color": "ff0000", "VPEdge.Width": "0.7"}, ["--id", "wall-*", "VPMesh.Color=ff0000",
                                                                     "VPEdge.Width=0.7"]),
        (["part-1?", "part-2*"], {"VPGlobal.Show": "-", "VPPoint.Symbol": "CROSS"},
         ["--id", "part-1?", "--id", "part-2*", "VPGlobal.Show=-", "VPPoint.Symbol=CROSS"]),
        ("*", {"VPLine.LineType": "DASHED"}, ["--id", "*", "VPLine.LineType=DASHED"]),
    ],
)
def test_set_writes_what_the_tool_sets(generated, bench_document, ids, changes, arguments):
    for document in [MODEL, generated[0], bench_document]:
        run = subprocess.run([TOOL, "set", document, *arguments], capture_output=True, check=False)
        for jobs in (1, 4):
            output = io.BytesIO()
            if run.returncode != 0:
                with pytest.raises(tavex_gps.Error, match="^no object's id matches "):
                    tavex_gps.set(document, ids, changes, output=output, jobs=jobs)
                assert output.getvalue() == b""
                continue
            count = tavex_gps.set(document, ids, changes, output=output, jobs=jobs)
            assert output.getvalue() == run.stdout
            assert run.stderr.decode() == f"tavex-gps: {count} object{'s' if count != 1 else ''} changed\n"


def test_set_in_place_and_again(tmp_path):
    copy = tmp_path / "copy.xml"
    copy.write_bytes(MODEL.read_bytes())
    expected = tool("set", MODEL, "--id", "*", "VPMesh.Color=ff0000")
    assert tavex_gps.set(copy, "*", {"VPMesh.Color": "ff0000"}, in_place=True) > 0
    assert copy.read_bytes() == expected
    # Set again, nothing changes, and the document keeps its bytes.
    assert tavex_gps.set(copy, "*", {"VPMesh.Color": "ff0000"}, in_place=True) == 0
    assert copy.read_bytes() == expected
    tavex_gps.set(MODEL, "wall-*", {"VPMesh.Color": "ff0000"}, output=tmp_path / "out.xml")
    assert (tmp_path / "out.xml").read_bytes() == tool("set", MODEL, "--id", "wall-*", "VPMesh.Color=ff0000")


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda doc: tavex_gps.set(doc, "door-*", {"VPMesh.Color": "ff0000"}, in_place=True),
         "no object's id matches door-*"),
        (lambda doc: tavex_gps.set(doc, ["wall-*", "nothing"], {"VPMesh.Color": "ff0000"}, in_place=True),
         "no object's id matches nothing"),
        (lambda doc: tavex_gps.set(doc, "*", {"VPMesh.Color": "ff00"}, in_place=True),
         "changes['VPMesh.Color']: \"ff00\" is not 2, 6 or 8 hexadecimal digits"),
        (lambda doc: tavex_gps.set(doc, "*", {"VPMesh.Colour": "ff0000"}, in_place=True),
         "changes['VPMesh.Colour']: no such attribute; the attributes are Show, Pick, Color, LineType, Width and Symbol"),
        (lambda doc: tavex_gps.set(doc, "*", {"VPMesh.Color": ""}, in_place=True),
         "changes['VPMesh.Color']: no value: give a text, or - to drop the attribute"),
        (lambda doc: tavex_gps.apply_table(doc, [{"id": f"a{n}", "group": "VPMesh"} for n in range(7)] +
                                           [{"id": "hidden-helper", "group": "VPMesh", "Color": "ff00"}], in_place=True),
         'rows[7]: column Color: "ff00" is not 2, 6 or 8 hexadecimal digits'),
        (lambda doc: tavex_gps.apply_table(doc, [{"id": "wall-1", "group": "VPMesh"}, {"id": "a\nb", "group": "VPMesh"},
                                                 {"id": "wall-1", "group": "VPMesh"}], in_place=True),
         'rows[2]: column group: object "wall-1" has a VPMesh row already, in rows[0]'),
        (lambda doc: tavex_gps.apply_table(doc, [{"id": "a\nb", "group": "VPMesh"}, {"id": "c", "group": "VPNone"}],
                                           in_place=True),
         'rows[1]: column group: "VPNone" is no group; the groups are VPGlobal, VPMesh, VPEdge, VPLine, VPPoint, VPAsm'),
        (lambda doc: tavex_gps.apply_table(doc, [{"id": "wall-1", "group": "VPMesh"}, {"id": "x", "Colour": "ff"}],
                                           in_place=True),
         "rows[1]: column Colour: no such column; the columns are id, group, Show, Pick, Color, LineType, Width, Symbol"),
        (lambda doc: tavex_gps.apply_table(doc, [{"id": "wall-1", "group": "VPMesh"},
                                                 {"id": "pump-2", "group": "VPMesh"}], in_place=True),
         "rows[1]: object pump-2 is not in {doc}"),
        # Rows checked against the document's texts, as the tool checks a table of changes.
        (lambda doc: tavex_gps.apply_table(doc, [{"change": "changed", "id": "wall-1", "group": "VPMesh",
                                                  "attribute": "Color", "old": "ffffff", "new": "ff0000"}],
                                           in_place=True),
         'rows[0]: column old: a conflict: VPMesh Color is "c0c0c0" in the document, not "ffffff"'),
    ],
)
def test_a_bad_edit_raises_naming_its_place_and_writes_nothing(tmp_path, call, message):
    document = tmp_path / "model.xml"
    document.write_bytes(MODEL.read_bytes())
    with pytest.raises(tavex_gps.Error) as raised:
        call(document)
    assert str(raised.value) == message.format(doc=document)
    assert document.read_bytes() == MODEL.read_bytes() and [path.name for path in tmp_path.iterdir()] == ["model.xml"]


def test_wrong_kinds_of_rows_and_arguments(tmp_path):
    for wrong, kind in [(lambda: tavex_gps.apply_table(MODEL, [{"id": "wall-1", "group": "VPLine", "Width": 0.5}]),
                         TypeError),
                        (lambda: tavex_gps.apply_table(MODEL, ["wall-1,VPMesh"]), TypeError),
                        (lambda: tavex_gps.set(MODEL, "*", {"VPMesh.Color": "ff0000"}), ValueError),
                        (lambda: tavex_gps.set(MODEL.read_bytes(), "*", {"VPMesh.Color": "ff0000"}, in_place=True),
                         ValueError)]:
        with pytest.raises(kind):
            wrong()
