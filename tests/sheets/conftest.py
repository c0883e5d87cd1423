"""What the spreadsheet tests share: the tool, the generator, LibreOffice, and the documents."""
import csv
import io
import os
import shutil
import subprocess
from pathlib import Path

import pytest

TOOL = os.environ.get("TAVEX_GPS", "tavex-gps")
GENERATE = os.environ.get("TAVEX_GENERATE") or "tavex-bench-generate"
SOFFICE = os.environ.get("SOFFICE") or shutil.which("soffice")
EXAMPLES = Path(__file__).resolve().parents[2] / "examples"


def run(*arguments, input=None, cwd=None):
    """Runs the tool; returns the finished process, its output as bytes."""
    return subprocess.run([TOOL, *map(str, arguments)], input=input, capture_output=True, check=False, cwd=cwd)


def tool(*arguments, input=None):
    """Runs the tool, which must succeed; returns its standard output."""
    done = run(*arguments, input=input)
    assert done.returncode == 0, f"tavex-gps {' '.join(map(str, arguments))}: {done.returncode} {done.stderr.decode()}"
    return done.stdout


def csv_rows(text):
    """The rows of a CSV table the tool wrote."""
    return list(csv.reader(io.StringIO(text.decode("utf-8"), newline="")))


@pytest.fixture(scope="session")
def generated(tmp_path_factory):
    """A generated document of 100,000 objects."""
    path = tmp_path_factory.mktemp("generated") / "document.xml"
    with open(path, "wb") as out:
        subprocess.run([GENERATE, "document", "100000"], stdout=out, check=True)
    return path


@pytest.fixture(params=["example", "generated"])
def document(request):
    """The example model, and a generated document of 100,000 objects."""
    if request.param == "example":
        return EXAMPLES / "model.tavex.xml"
    return request.getfixturevalue("generated")
