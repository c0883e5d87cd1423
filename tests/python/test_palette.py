"""examples/vault/palette.py on Dask clusters, against counts from load --format csv: a two-worker
LocalCluster, and a scheduler and two workers of the test's own, started elsewhere, on loopback."""
import collections
import csv
import io
import json
import os
import pty
import signal
import subprocess
import sys
import time

import pytest

from conftest import EXAMPLES, generated_listing, tool

pytest.importorskip("dask.distributed", reason="Dask is missing (Debian's python3-dask and python3-distributed)")


def csv_counts(document):
    rows = list(csv.DictReader(io.StringIO(tool("load", "--format", "csv", document).decode())))
    objects = len(tool("load", "--format", "json", document).splitlines())
    hidden = {row["id"] for row in rows if row["group"] == "VPGlobal" and row["Show"] == "false"}
    colours = collections.Counter(row["Color"][:6] for row in rows if row["Color"])
    return objects, len(hidden), colours


def vault(directory):
    """Twenty generated documents, one of them cut short, and the counts of the others."""
    documents = []
    for number in range(20):
        document = directory / f"document-{number}.xml"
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
    expected = {"documents": 19, "objects": objects, "hidden": hidden, "colours": dict(sorted(colours.items()))}
    return documents, broken, expected


def check_run(returncode, stdout, stderr, expected, broken_name):
    assert returncode == 1, stderr
    assert json.loads(stdout) == expected
    named = [line for line in stderr.splitlines() if line.startswith("palette: ")]
    assert len(named) == 1 and named[0].startswith(f"palette: {broken_name}: "), stderr


def test_palette_counts_a_vault_on_a_local_cluster(tmp_path):
    documents, broken, expected = vault(tmp_path)
    run = subprocess.run([sys.executable, EXAMPLES / "vault" / "palette.py", "--workers", "2", *documents],
                         capture_output=True, text=True, timeout=60, check=False)
    check_run(run.returncode, run.stdout, run.stderr, expected, broken)


def start(command, directory, log):
    return subprocess.Popen([sys.executable, "-m", "dask", *command], cwd=directory, stdout=log,
                            stderr=subprocess.STDOUT)


def stop(processes):
    """Ends the workers before their scheduler, each by SIGTERM; one that has not closed within
    30 s (a worker still saying goodbye on a loaded machine) is killed: the counts are the test."""
    for process in reversed(processes):
        os.kill(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def test_palette_counts_a_vault_on_a_scheduler_and_workers_started_elsewhere(tmp_path):
    documents, broken, expected = vault(tmp_path)
    scheduler_file = tmp_path / "scheduler.json"
    elsewhere = tmp_path / "workers"
    elsewhere.mkdir()
    processes = []
    with open(tmp_path / "cluster.log", "wb") as log:
        try:
            processes.append(start(["scheduler", "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                                    "--scheduler-file", scheduler_file], elsewhere, log))
            for _ in range(2):
                processes.append(start(["worker", "--scheduler-file", scheduler_file, "--host", "127.0.0.1",
                                        "--nthreads", "1", "--no-nanny", "--no-dashboard",
                                        "--local-directory", elsewhere], elsewhere, log))
            deadline = time.monotonic() + 60
            while not scheduler_file.exists() or not scheduler_file.read_text():
                assert time.monotonic() < deadline, (tmp_path / "cluster.log").read_text()
                time.sleep(0.1)
            address = json.loads(scheduler_file.read_text())["address"]
            # Paths relative to the vault, which the workers, elsewhere, reach only once resolved; standard
            # error a terminal, where Dask's bar shows.
            terminal, stderr_end = pty.openpty()
            run = subprocess.Popen([sys.executable, EXAMPLES / "vault" / "palette.py", "--scheduler", address,
                                    *[document.name for document in documents]], cwd=tmp_path,
                                   stdout=subprocess.PIPE, stderr=stderr_end)
            os.close(stderr_end)
            stdout, _ = run.communicate(timeout=120)
            stderr = b""
            while True:
                try:
                    chunk = os.read(terminal, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                stderr += chunk
            os.close(terminal)
        finally:
            stop(processes)
    text = stderr.decode().replace("\r\n", "\n")
    assert "100% Completed" in text, text
    check_run(run.returncode, stdout.decode(), text, expected, broken.name)
