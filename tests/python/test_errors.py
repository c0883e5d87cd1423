"""Each kind of error: its message as the tool words it, and where it points."""
import io
import os

import pytest
import tavex_gps

from conftest import EXAMPLES, TOOL, tool

import subprocess

MALFORMED = [
    b'<Objects>\n  <Object id="a">\n</Objects>\n',
    b'<?xml version="1.0"?>\n<Objects>\n  <Object id="a"><Plugin name="GraphicPropertySet">\n',
    b"<Objects>\n  <Object id='a' id='b'/>\n</Objects>",
    b"<!DOCTYPE a [<!ENTITY x '&x;'>]>\n<a>&x;</a>\n",
]


def tool_message(path):
    run = subprocess.run([TOOL, "load", path], capture_output=True, check=False)
    assert run.returncode == 1
    return run.stderr.decode().splitlines()[-1].removeprefix("tavex-gps: ")


@pytest.mark.parametrize("document", MALFORMED)
def test_a_malformed_document_raises_the_tools_message_with_its_line_and_column(document, tmp_path):
    path = tmp_path / "bad.xml"
    path.write_bytes(document)
    message = tool_message(path)
    _, line, column, _ = message.split(":", 3)
    for source, jobs in [(path, 1), (path, 4), (io.BufferedReader(io.FileIO(path)), 1)]:
        with pytest.raises(tavex_gps.Error) as raised:
            list(tavex_gps.load(source, jobs=jobs, chunk_size=16))
        assert (str(raised.value), raised.value.file) == (message, str(path))
        assert (raised.value.line, raised.value.column) == (int(line), int(column))
    with pytest.raises(tavex_gps.Error) as raised:
        list(tavex_gps.load(document))
    assert raised.value.file is None and str(raised.value) == message.split(":", 1)[1]
    assert isinstance(raised.value, ValueError)


def tool_diff_message(old, new):
    run = subprocess.run([TOOL, "diff", old, new], capture_output=True, check=False)
    assert run.returncode == 1
    return run.stderr.decode().splitlines()[-1].removeprefix("tavex-gps: ")


@pytest.mark.parametrize("broken", ["old", "new"])
def test_diff_raises_the_fault_of_the_document_at_fault_whatever_the_names_hold(tmp_path, broken):
    # The broken document's name holds the other's, and a line and a column of its own.
    good = tmp_path / "model.xml"
    good.write_bytes(EXAMPLES.joinpath("model.tavex.xml").read_bytes())
    bad = tmp_path / "model.xml:12:3:.xml"
    bad.write_bytes(b'<Objects>\n  <Object id="wall-1">\n</Objects>\n')
    old, new = (bad, good) if broken == "old" else (good, bad)
    message = tool_diff_message(old, new)
    line, column, _ = message.removeprefix(f"{bad}:").split(":", 2)
    with pytest.raises(tavex_gps.Error) as raised:
        tavex_gps.diff(old, new)
    assert (str(raised.value), raised.value.file) == (message, str(bad))
    assert (raised.value.line, raised.value.column) == (int(line), int(column))
    # Without a name of its own, the fault names no file, and its message starts at its line.
    sources = (bad.read_bytes(), good) if broken == "old" else (good, bad.read_bytes())
    with pytest.raises(tavex_gps.Error) as raised:
        tavex_gps.diff(*sources)
    assert (str(raised.value), raised.value.file) == (message.removeprefix(f"{bad}:"), None)
    assert (raised.value.line, raised.value.column) == (int(line), int(column))


def test_diff_of_more_blocks_without_an_id_in_new_names_each_document(tmp_path):
    block = "<Plugin name='GraphicPropertySet'><VPMesh Color='ff0000'/></Plugin>"
    old = tmp_path / "old.xml"
    old.write_text(f"<m>\n<o>{block}</o>\n<o id='a'>{block}</o>\n</m>\n")
    new = tmp_path / "new.xml"
    new.write_text(f"<m>\n<o>{block}</o>\n<o>{block}</o>\n</m>\n")
    message = tool_diff_message(old, new)
    with pytest.raises(tavex_gps.Error) as raised:
        tavex_gps.diff(old, new)
    assert (str(raised.value), raised.value.file, raised.value.line) == (message, str(new), None)
    with pytest.raises(tavex_gps.Error) as raised:
        tavex_gps.diff(old.read_bytes(), new.read_bytes())
    expected = message.replace(str(new), "the new document").replace(str(old), "the old document")
    assert (str(raised.value), raised.value.file) == (expected, None)


def test_the_objects_before_the_fault_come_first(tmp_path):
    path = tmp_path / "cut.xml"
    path.write_bytes(EXAMPLES.joinpath("model.tavex.xml").read_bytes()[:-300])
    printed = tool("load", "--format", "json", path, check=False).splitlines()
    loaded = []
    with pytest.raises(tavex_gps.Error):
        for item in tavex_gps.load(path, jobs=2, chunk_size=64):
            loaded.append(item.id)
    assert 0 < len(loaded) == len(printed)


@pytest.mark.parametrize("jobs", [1, 2])
def test_the_object_whose_block_is_cut_is_not_given(tmp_path, jobs):
    block = "<Plugin name='GraphicPropertySet'><VPMesh Color='ff0000'/>"
    path = tmp_path / "cut.xml"
    path.write_text(f"<m>\n<o id='a'>{block}</Plugin></o>\n<o id='b'>{block}<VPLine Width='1'/>")
    loaded = []
    with pytest.raises(tavex_gps.Error):
        for item in tavex_gps.load(path, jobs=jobs, chunk_size=16):
            loaded.append(item.id)
    assert loaded == ["a"]


@pytest.mark.parametrize(
    "objects, message",
    [
        ([("a", []), ("b", [("VPMesh", b""), ("VPMesh", b"\x84")])], "objects[1]: VPMesh given twice in one object"),
        ([("a", [("VPTexture", b"")])], 'objects[0]: unknown group "VPTexture"'),
        ([("a", []), ("x y", [])], 'objects[1]: the object id "x y" is not one token'),
        ([("a\x01", [])], 'objects[0]: object id "a\\x01" holds a control character'),
    ],
)
def test_a_bad_object_raises_naming_its_place(objects, message):
    with pytest.raises(tavex_gps.Error) as raised:
        tavex_gps.save(objects)
    assert str(raised.value).startswith(message) and raised.value.line is None
    with pytest.raises(tavex_gps.Error):
        tavex_gps.apply(EXAMPLES / "model.tavex.xml", objects)


@pytest.mark.parametrize(
    "group, words, message",
    [
        ("VPMesh", {"Color": "zz"}, 'VPMesh Color: "zz" is not 2, 6 or 8 hexadecimal digits'),
        ("VPGlobal", {"Show": "maybe"}, "VPGlobal Show: "),
        ("VPMesh", {"Colour": "ff0000"}, 'unknown attribute "Colour"'),
        ("VPSomething", {}, 'unknown group "VPSomething"'),
    ],
)
def test_a_bad_table_cell_raises_naming_its_attribute(group, words, message):
    with pytest.raises(tavex_gps.Error) as raised:
        tavex_gps.octets(group, words)
    assert str(raised.value).startswith(message)


@pytest.mark.parametrize("group", [("VPMesh", b"\xff\xff"), ("VPPoint", b""), ("VPGlobal", b"\x04\x03\x00")])
def test_apply_of_octets_the_plugin_cannot_decode_raises_naming_the_object_and_group(tmp_path, group):
    document = tmp_path / "model.xml"
    document.write_bytes(EXAMPLES.joinpath("model.tavex.xml").read_bytes())
    before = document.read_bytes()
    changes = [("wall-1", [("VPMesh", b"\x84\x01\xff\x00\x00")]), ("ghost", [group])]
    for jobs in (1, 4):
        with pytest.raises(tavex_gps.Error) as raised:
            tavex_gps.apply(document, changes, in_place=True, jobs=jobs)
        assert str(raised.value) == (f'objects[1]: {group[0]} of object "ghost": the plug-in cannot decode its '
                                     "octets, and would leave the group out of the block")
    assert document.read_bytes() == before and os.listdir(tmp_path) == ["model.xml"]


def test_a_missing_file_and_a_wrong_source(tmp_path):
    with pytest.raises(tavex_gps.Error) as raised:
        tavex_gps.load(tmp_path / "none.xml")
    assert str(raised.value) == f"cannot read {tmp_path}/none.xml: No such file or directory"
    assert raised.value.file == str(tmp_path / "none.xml")
    for wrong in (lambda: tavex_gps.load(42), lambda: tavex_gps.save([("a", ["VPMesh"])]),
                  lambda: tavex_gps.save([42]), lambda: tavex_gps.Object("a", [("VPMesh", "84")])):
        with pytest.raises(TypeError):
            wrong()
    with pytest.raises(tavex_gps.Error, match="not opened in binary mode"):
        list(tavex_gps.load(io.StringIO("<a/>")))


def test_apply_of_an_object_the_document_lacks_leaves_the_file_as_it_was(tmp_path):
    document = tmp_path / "model.xml"
    document.write_bytes(EXAMPLES.joinpath("model.tavex.xml").read_bytes())
    before = document.read_bytes()
    with pytest.raises(tavex_gps.Error) as raised:
        tavex_gps.apply(document, [("wall-1", []), ("pump-2", [])], in_place=True)
    assert str(raised.value) == f"objects[1]: object pump-2 is not in {document}"
    assert document.read_bytes() == before and os.listdir(tmp_path) == ["model.xml"]
