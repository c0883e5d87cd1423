"""The module as Python expects it: signatures, types that mypy checks, objects that hash and pickle."""
import inspect
import os
import pickle
import subprocess
import sys
from pathlib import Path

import pytest
import tavex_gps

from conftest import EXAMPLES

ROOT = EXAMPLES.parent


@pytest.mark.parametrize(
    "function, signature",
    [
        (tavex_gps.load, "(source, *, jobs=1, chunk_size=None)"),
        (tavex_gps.save, "(objects, file=None)"),
        (tavex_gps.apply, "(document, changes, *, output=None, in_place=False, jobs=1)"),
        (tavex_gps.set, "(document, ids, changes, *, output=None, in_place=False, jobs=1)"),
        (tavex_gps.read_table, "(source, *, jobs=1, as_frame=False)"),
        (tavex_gps.apply_table, "(document, rows, *, output=None, in_place=False, jobs=1)"),
        (tavex_gps.diff, "(old, new)"),
        (tavex_gps.words, "(group, octets)"),
        (tavex_gps.octets, "(group, words)"),
        (tavex_gps.Error, "(message, file=None, line=None, column=None)"),
    ],
)
def test_functions_have_their_signatures_and_docstrings(function, signature):
    parameters = inspect.signature(function).parameters.values()
    assert str(inspect.Signature([p.replace(annotation=inspect.Parameter.empty) for p in parameters])) == signature
    assert function.__doc__


def test_objects_hash_and_pickle():
    objects = list(tavex_gps.load(EXAMPLES / "model.tavex.xml"))
    assert pickle.loads(pickle.dumps(objects)) == objects
    copy = tavex_gps.Object(objects[0].id, list(objects[0].groups))
    assert hash(copy) == hash(objects[0]) and len(set(objects + [copy])) == len(set(objects))
    assert pickle.loads(pickle.dumps(objects[0])).properties == objects[0].properties
    error = tavex_gps.Error("model.xml:4:2: bad", "model.xml", 4, 2)
    copied = pickle.loads(pickle.dumps(error))
    assert (str(copied), copied.file, copied.line, copied.column) == ("model.xml:4:2: bad", "model.xml", 4, 2)


def mypy(*paths, cwd=ROOT):
    package = Path(tavex_gps.__file__).parent
    environment = dict(os.environ, MYPYPATH=str(package.parent))
    return subprocess.run([sys.executable, "-m", "mypy", "--config-file", ROOT / "pyproject.toml",
                           "--cache-dir", os.devnull, *paths], cwd=cwd, env=environment, capture_output=True,
                          text=True, check=False)


def test_mypy_strict_passes_the_examples_and_the_package_and_catches_a_wrong_call(tmp_path):
    pytest.importorskip("mypy", reason="mypy is missing (Debian's mypy)")
    checked = mypy(EXAMPLES / "vault" / "palette.py", Path(tavex_gps.__file__).parent)
    assert checked.returncode == 0, checked.stdout + checked.stderr
    wrong = tmp_path / "wrong.py"
    wrong.write_text("import tavex_gps\n"
                     "count: str = tavex_gps.set('a.xml', '*', {'VPMesh.Color': 'ff0000'}, in_place=True)\n"
                     "tavex_gps.load(42)\n")
    checked = mypy(wrong)
    assert checked.returncode == 1
    assert "wrong.py:2: error: Incompatible types in assignment" in checked.stdout
    assert "wrong.py:3: error: Argument 1 to \"load\" has incompatible type \"int\"" in checked.stdout
