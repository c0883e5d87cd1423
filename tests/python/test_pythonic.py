"""The module as Python expects it: signatures, types that mypy checks, objects that hash and pickle."""
import inspect
import os
import pickle
import subprocess
import sys
import warnings
import weakref
from pathlib import Path

import pytest
import tavex_gps

from conftest import EXAMPLES, TOOL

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
    assert weakref.ref(objects[0])() is objects[0]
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


def plugin_lines(document):
    run = subprocess.run([TOOL, "load", document], capture_output=True, text=True, check=True)
    return [line for line in run.stderr.splitlines() if line.startswith("Drop23 ")]


MODEL = EXAMPLES / "model.tavex.xml"


@pytest.mark.parametrize(
    "call, times",
    [
        (lambda: list(tavex_gps.load(MODEL)), 1),
        (lambda: list(tavex_gps.load(MODEL.read_bytes(), jobs=4, chunk_size=64)), 1),
        (lambda: tavex_gps.read_table(MODEL, jobs=2), 1),
        # Each document's reader has the plug-in say its lines.
        (lambda: list(tavex_gps.diff(MODEL, MODEL)), 2),
    ],
)
def test_the_plugins_lines_come_as_warnings(call, times):
    expected = plugin_lines(MODEL)
    assert expected
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        call()
    said = [str(warning.message) for warning in caught if warning.category is tavex_gps.PluginWarning]
    assert said == expected * times


def test_a_script_filters_the_plugins_lines_and_nothing_reaches_standard_error_raw():
    script = f"import tavex_gps; print(len(list(tavex_gps.load({str(MODEL)!r}))))"
    ignored = subprocess.run([sys.executable, "-W", "ignore::tavex_gps.PluginWarning", "-c", script],
                             capture_output=True, text=True, check=True)
    assert (ignored.stdout, ignored.stderr) == ("10\n", "")
    shown = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True)
    assert "PluginWarning: Drop23 KELTavexGraphicProperty load not yet implemented VPTexture" in shown.stderr
    with warnings.catch_warnings():
        warnings.simplefilter("error", tavex_gps.PluginWarning)
        with pytest.raises(tavex_gps.PluginWarning):
            list(tavex_gps.load(MODEL))
