"""examples/vault/palette.py on a two-worker LocalCluster, against counts from load --format csv."""
import collections
import csv
import io
import json
import subprocess
import sys

import pytest

from conftest import EXAMPLES, generated_listing, tool

pytest.importorskip("dask.distributed", reason="Dask is missing (Debian's python3-dask and python3-distributed)")


def csv_counts(document):
    rows = list(csv.DictReader(io.StringIO(tool("load", "--format", "csv", document).decode())))
    objects = len(tool("load", "--format", "json", document).splitlines())
    hidden = {row["id"] for row in rows if row["group"] == "VPGlobal" and row["Show"] == "false"}
    colours = collections.Counter(row["Color"][:6] for row in rows if row["Color"])
    return objects, len(hidden), colours


def test_palette_counts_a_vault_on_a_cluster(tmp_path):
    documents = []
    for number in range(20):
        document = tmp_path / f"document-{number}.xml"
        document.write_bytes(tool("save", "-", input=generated_listing(200, 100 + number).encode()))
        documents.append(document)
    broken = documents[7]
    broken.write_bytes(broken.read_bytes()[:-500])
    objects = hidden = 0
    colours = collections.Counter()
    for document in documents:
        if document != broken:
            counted = csv_counts(document)
            objects, hidden = objects + counted[0], hidden + counted[1]
            colours.update(counted[2])

    run = subprocess.run([sys.executable, EXAMPLES / "vault" / "palette.py", "--workers", "2", *documents],
                         capture_output=True, text=True, timeout=60, check=False)
    assert run.returncode == 1, run.stderr
    assert json.loads(run.stdout) == {"documents": 19, "objects": objects, "hidden": hidden,
                                      "colours": dict(sorted(colours.items()))}
    named = [line for line in run.stderr.splitlines() if line.startswith("palette: ")]
    assert len(named) == 1 and named[0].startswith(f"palette: {broken}: {broken}:")
