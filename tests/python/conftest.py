"""What the module's tests share: the tool they compare with, the examples, generated documents."""
import json
import os
import random
import subprocess
from pathlib import Path

import pytest

TOOL = os.environ.get("TAVEX_GPS", "tavex-gps")
GENERATOR = os.environ.get("TAVEX_BENCH_GENERATE", "tavex-bench-generate")
EXAMPLES = Path(__file__).resolve().parents[2] / "examples"


def tool(*arguments, input=None, check=True):
    """Runs the command-line tool; returns its standard output as bytes."""
    run = subprocess.run([TOOL, "--quiet", *map(str, arguments)], input=input, capture_output=True, check=False)
    if check and run.returncode != 0:
        raise AssertionError(f"tavex-gps {' '.join(map(str, arguments))}: {run.returncode} {run.stderr.decode()}")
    return run.stdout


def tool_objects(document, *options):
    """(id, groups) of each object as `load --format json` prints them."""
    objects = []
    for line in tool("load", "--format", "json", *options, document).splitlines():
        item = json.loads(line)
        groups = [(group["name"], bytes.fromhex(group["octets"])) for group in item["groups"]]
        objects.append((item["id"], groups))
    return objects


# Groups of the example listing, which generated objects take at random.
def _example_groups():
    groups = []
    for line in (EXAMPLES / "objects.txt").read_text().splitlines():
        tokens = line.split("#")[0].split()
        if tokens and tokens[0] != "object":
            groups.append((tokens[0], bytes.fromhex("".join(tokens[1:]))))
    return groups


EXAMPLE_GROUPS = _example_groups()


def generated_listing(count, seed):
    """A listing of count objects, each with a few of the example groups, at most one of a name."""
    generator = random.Random(seed)
    lines = []
    for number in range(count):
        lines.append(f"object part-{seed}-{number}")
        chosen = {}
        for name, octets in generator.sample(EXAMPLE_GROUPS, generator.randint(0, 4)):
            chosen.setdefault(name, octets)
        lines += [f"{name} {octets.hex(' ')}".rstrip() for name, octets in chosen.items()]
    return "\n".join(lines) + "\n"


@pytest.fixture(scope="session")
def generated(tmp_path_factory):
    """Three generated documents of a few hundred objects, with their listings."""
    directory = tmp_path_factory.mktemp("generated")
    documents = []
    for seed in range(3):
        listing = directory / f"listing-{seed}.txt"
        listing.write_text(generated_listing(300, seed))
        document = directory / f"document-{seed}.xml"
        document.write_bytes(tool("save", listing))
        documents.append(document)
    return documents


@pytest.fixture(scope="session")
def bench_document(tmp_path_factory):
    """The generated model of 100,000 objects that bench/run measures on."""
    path = tmp_path_factory.mktemp("bench") / "model.xml"
    path.write_bytes(subprocess.run([GENERATOR, "document", "100000"], capture_output=True, check=True).stdout)
    return path
