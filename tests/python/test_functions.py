"""Every function of the module against the command-line tool, on the examples and generated documents."""
import csv
import io
import json
import signal
import subprocess

import pytest
import tavex_gps

from conftest import EXAMPLES, GENERATOR, tool, tool_objects

MODEL = EXAMPLES / "model.tavex.xml"


def as_pairs(objects):
    return [(item.id, item.groups) for item in objects]


@pytest.mark.parametrize("jobs, chunk_size", [(1, None), (4, 200)])
def test_load_gives_the_tools_objects_from_every_kind_of_source(generated, jobs, chunk_size):
    for document in [MODEL, *generated]:
        expected = tool_objects(document)
        data = document.read_bytes()
        for source in (str(document), document, data, io.BytesIO(data)):
            assert as_pairs(tavex_gps.load(source, jobs=jobs, chunk_size=chunk_size)) == expected


def test_ids_come_exact_as_in_json(tmp_path):
    path = tmp_path / "ids.xml"
    block = '<Plugin name="GraphicPropertySet" xmlns:plugin="http://tavex.example.org/xsd/Tavex.xsd">' \
            '<plugin:VPMesh Color="ff0000"/></Plugin>'
    ids = ["a b", "x#1", "mod\u00e8le", "tab&#9;end", "&lt;&amp;&gt;"]
    path.write_text("<Objects>" + "".join(f'<Object id="{id}">{block}</Object>' for id in ids) +
                    f"<Object>{block}</Object></Objects>", encoding="utf-8")
    assert as_pairs(tavex_gps.load(path)) == tool_objects(path)
    assert [item.id for item in tavex_gps.load(path)][-2:] == ["<&>", "6"]


def test_objects_compare_and_show_their_id_and_groups():
    first, second, *_ = tavex_gps.load(MODEL)
    assert first == tavex_gps.Object(first.id, first.groups) and first != second
    assert repr(first).startswith("Object('wall-1', [('VPGlobal', b'")


def test_decode_gives_the_tools_records():
    for line in tool("decode", "--format", "json", EXAMPLES / "objects.txt").splitlines():
        for group in json.loads(line)["groups"]:
            decoded = tavex_gps.decode(group["name"], bytes.fromhex(group["octets"]))
            assert decoded == {"status": group["status"], **group["fields"]}


def test_save_writes_the_tools_document(generated, tmp_path):
    expected = tool("save", "-", input=tool("load", generated[0]))
    objects = tool_objects(generated[0])
    assert tavex_gps.save(objects) == expected
    assert tavex_gps.save(tavex_gps.load(generated[0])) == expected
    tavex_gps.save(objects, tmp_path / "saved.xml")
    assert (tmp_path / "saved.xml").read_bytes() == expected
    stream = io.BytesIO()
    tavex_gps.save(iter(objects), stream)
    assert stream.getvalue() == expected


@pytest.mark.parametrize("jobs", [1, 8])
def test_what_was_loaded_applied_changes_nothing(bench_document, jobs):
    # The empty blocks, and those whose save would write more (LineType="SOLID"), keep their bytes.
    for document in (MODEL, bench_document):
        assert tavex_gps.apply(document, tavex_gps.load(document, jobs=jobs), jobs=jobs) == document.read_bytes()


def test_apply_writes_the_tools_document(generated, tmp_path):
    document = generated[1]
    changes = [(f"part-1-{number}", [("VPMesh", b"\x84\x01\xff\x00\x00")]) for number in range(0, 300, 7)]
    listing = tmp_path / "changes.txt"
    listing.write_text("".join(f"object {id}\nVPMesh 84 01 ff 00 00\n" for id, _ in changes))
    expected = tool("apply", document, listing)
    assert tavex_gps.apply(document, changes) == expected
    assert tavex_gps.apply(document.read_bytes(), changes, jobs=4) == expected
    tavex_gps.apply(io.BytesIO(document.read_bytes()), changes, output=tmp_path / "out.xml")
    assert (tmp_path / "out.xml").read_bytes() == expected
    copy = tmp_path / "copy.xml"
    copy.write_bytes(document.read_bytes())
    assert tavex_gps.apply(copy, changes, in_place=True) is None
    assert copy.read_bytes() == expected
    # The replacement's signal handlers are gone with it: Ctrl+C raises KeyboardInterrupt again.
    assert signal.getsignal(signal.SIGINT) is signal.default_int_handler
    assert signal.getsignal(signal.SIGPIPE) == signal.SIG_IGN


def test_diff_gives_the_tools_differences(generated, bench_document, tmp_path):
    # The same ids with other groups: a difference for nearly every one of 100,000 objects.
    recoloured = tmp_path / "recoloured.xml"
    recoloured.write_bytes(subprocess.run([GENERATOR, "document", "100000", "1"], capture_output=True,
                                          check=True).stdout)
    for old, new in [(generated[0], generated[1]), (MODEL, MODEL), (bench_document, recoloured)]:
        expected = []
        for line in tool("diff", "--format", "json", old, new).splitlines():
            item = json.loads(line)
            groups = [(group["name"], bytes.fromhex(group["octets"])) for group in item["groups"]]
            expected.append((item["change"], item["id"], groups))
        given = [(change, item.id, item.groups) for change, item in tavex_gps.diff(old, new.read_bytes())]
        assert given == expected


def test_widths_are_the_tools():
    printed = [float(line.split()[1]) for line in tool("widths").splitlines()]
    assert tavex_gps.widths() == printed and len(printed) == 64


def table_rows(document, jobs):
    """The rows of `load --format csv`: id, group and the non-empty cells by attribute."""
    header, *rows = csv.reader(io.StringIO(tool("load", "--format", "csv", "--jobs", jobs, document).decode(),
                                           newline=""))
    return [(row[0], row[1], {name: cell for name, cell in zip(header[2:], row[2:]) if cell}) for row in rows]


def test_properties_are_the_rows_of_the_tools_table(generated, bench_document):
    for document in [MODEL, generated[2], bench_document]:
        for jobs in (1, 8):
            objects = list(tavex_gps.load(document, jobs=jobs))
            given = [(item.id, group, cells) for item in objects for group, cells in item.properties]
            assert given == table_rows(document, jobs), (document, jobs)
            # An object whose block defines no group has the table's row with no group and no cells.
            assert all(item.properties for item in objects)
    # The rows of an object a script makes are those of its groups.
    assert all(tavex_gps.Object(item.id, item.groups).properties == item.properties for item in objects)
    assert tavex_gps.Object("a").properties == [("", {})]


def test_words_and_octets_give_back_each_other(generated):
    for document in [MODEL, generated[2]]:
        for item in tavex_gps.load(document):
            for name, octets in item.groups:
                words = tavex_gps.words(name, octets)
                # The load path gives back what the save path wrote: the octets of the same words.
                assert tavex_gps.words(name, tavex_gps.octets(name, words)) == words


def test_version_is_the_tools():
    assert tool("--version").decode().splitlines()[0].split()[-1] == tavex_gps.__version__
