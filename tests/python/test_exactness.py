"""load gives exactly the tool's objects, and its error after the same objects, the tool as oracle:
generated documents in each encoding the tool reads, on any jobs and chunk size, from each kind of
source, whole and cut short. The seeds are new on every run; a failure names them."""
import io
import json
import random
import subprocess

import pytest
import tavex_gps

from conftest import GENERATOR, TOOL

SEED = random.randrange(1 << 32)
DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>'


# How each encoding is written: the declaration it names, the ids' letters beyond ASCII that it
# has, and the bytes before the declaration.
ENCODINGS = {
    "UTF-8": ("UTF-8", "pi\u00e8ce\u20ac-", b""),
    "UTF-8 with a byte-order mark": ("UTF-8", "pi\u00e8ce\u20ac-", b"\xef\xbb\xbf"),
    "ISO-8859-1": ("ISO-8859-1", "pi\u00e8ce\u00b5-", b""),
    "windows-1252": ("windows-1252", "pi\u00e8ce\u20ac-", b""),
}


def generated_document(directory, objects, seed, encoding):
    """The bench generator's document of objects and seed, its ids made to need the encoding."""
    name, prefix, mark = ENCODINGS[encoding]
    text = subprocess.run([GENERATOR, "document", str(objects), str(seed)], capture_output=True,
                          check=True).stdout.decode("ascii")
    assert text.startswith(DECLARATION)
    text = f'<?xml version="1.0" encoding="{name}"?>' + text[len(DECLARATION):].replace('id="part-', f'id="{prefix}')
    path = directory / f"{objects}-{seed}-{name}-{len(mark)}.xml"
    path.write_bytes(mark + text.encode(name))
    return path


def tool_load(path, jobs, chunk_size):
    """What `load --format json` gives: the objects, and its error as (message, file, line, column)."""
    run = subprocess.run([TOOL, "--quiet", "load", "--format", "json", "--jobs", str(jobs), "--chunk-size",
                          str(chunk_size), path], capture_output=True, check=False)
    # One parse of all the lines at once: a parse a line costs more than the loads compared.
    items = json.loads(b"[" + b",".join(run.stdout.splitlines()) + b"]")
    objects = [(item["id"], [(group["name"], bytes.fromhex(group["octets"])) for group in item["groups"]])
               for item in items]
    if run.returncode == 0:
        return objects, None
    message = run.stderr.decode().splitlines()[-1].removeprefix("tavex-gps: ")
    file, line, column, _ = message.split(":", 3)
    assert file == str(path), message
    return objects, (message, file, int(line), int(column))


def module_load(source, jobs, chunk_size):
    """What tavex_gps.load gives, in the same form."""
    objects = []
    try:
        for item in tavex_gps.load(source, jobs=jobs, chunk_size=chunk_size):
            objects.append((item.id, item.groups))
    except tavex_gps.Error as error:
        return objects, (str(error), error.file, error.line, error.column)
    return objects, None


def sources(path):
    """Each kind of source, and how the tool's error reads for it: bytes have no file name."""
    data = path.read_bytes()
    without_name = lambda error: error and (error[0].split(":", 1)[1], None, error[2], error[3])
    return [("path", lambda: str(path), lambda error: error),
            ("bytes", lambda: data, without_name),
            ("file object", lambda: open(path, "rb"), lambda error: error)]


def assert_exact(path, jobs, chunk_size, kinds=None):
    expected_objects, expected_error = tool_load(path, jobs, chunk_size)
    assert expected_objects
    for kind, make_source, error_for in sources(path):
        if kinds is not None and kind not in kinds:
            continue
        source = make_source()
        try:
            objects, error = module_load(source, jobs, chunk_size)
        finally:
            if isinstance(source, io.IOBase):
                source.close()
        where = f"{path.name} from {kind}, jobs={jobs}, chunk_size={chunk_size}, seed {SEED}"
        assert len(objects) == len(expected_objects), where
        differing = [given[0] for given, wanted in zip(objects, expected_objects) if given != wanted]
        assert not differing, f"{where}: {len(differing)} objects differ, the first {differing[:5]}"
        assert error == error_for(expected_error), where


def cut_copy(path, generator):
    """A copy of the document cut at a random byte of its second half."""
    data = path.read_bytes()
    cut = path.with_name("cut-" + path.name)
    cut.write_bytes(data[:generator.randrange(len(data) // 2, len(data) - 1)])
    return cut


def chunk_size(generator):
    return int(2 ** generator.uniform(6, 20))


@pytest.mark.parametrize("jobs", [1, 2, 8])
@pytest.mark.parametrize("encoding", ENCODINGS)
def test_load_gives_the_tools_objects_and_error(tmp_path, encoding, jobs):
    generator = random.Random(f"{SEED} {encoding} {jobs}")
    path = generated_document(tmp_path, 10000, generator.randrange(1 << 32), encoding)
    assert_exact(path, jobs, chunk_size(generator))
    assert_exact(cut_copy(path, generator), jobs, chunk_size(generator))


def test_a_document_of_100000_objects_loads_as_the_tool_loads_it(tmp_path):
    generator = random.Random(SEED)
    utf8 = generated_document(tmp_path, 100000, generator.randrange(1 << 32), "UTF-8")
    assert_exact(utf8, 1, chunk_size(generator), {"path"})
    assert_exact(cut_copy(utf8, generator), 2, chunk_size(generator), {"file object"})
    latin1 = generated_document(tmp_path, 100000, generator.randrange(1 << 32), "ISO-8859-1")
    assert_exact(latin1, 8, chunk_size(generator), {"bytes"})
