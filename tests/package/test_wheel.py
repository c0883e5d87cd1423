"""The wheel, as a Python user installs it: built offline from the sources with Debian's build,
setuptools and wheel, installed into a fresh virtual environment without the system's site
packages and with no index, imported, used, uninstalled."""
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

SOURCE = Path(__file__).resolve().parents[2]
TOOL = os.environ["TAVEX_GPS"]
MODEL = SOURCE / "examples" / "model.tavex.xml"

for module in ("build", "setuptools", "wheel", "venv", "ensurepip"):
    pytest.importorskip(module, reason=f"{module} is missing (Debian's python3-build, python3-setuptools, "
                                       "python3-wheel, python3-venv)")

# What the venv's python does with the installed package: where it comes from, the plug-in it
# opened, what it loads and sets.
SCRIPT = """
import io, sys, tavex_gps
print(tavex_gps.__file__)
print(next(line.split()[-1] for line in open("/proc/self/maps") if "libKELTavexGraphicProperty" in line))
print([(item.id, item.groups) for item in tavex_gps.load(sys.argv[1])] == eval(sys.argv[2]))
output = io.BytesIO()
print(tavex_gps.set(sys.argv[1], "wall-*", {"VPMesh.Color": "ff0000"}, output=output))
sys.stdout.flush()
sys.stdout.buffer.write(output.getvalue())
"""


def run(*command, **options):
    return subprocess.run([str(part) for part in command], capture_output=True, text=True, check=True, **options)


def test_the_wheel_builds_installs_imports_loads_sets_and_uninstalls(tmp_path):
    # A copy of the sources, so that the build's own folders stay out of the checkout.
    sources = tmp_path / "sources"
    shutil.copytree(SOURCE, sources, ignore=shutil.ignore_patterns(".git", "build*", "out", ".cache", "dist"))
    run(sys.executable, "-m", "build", "--wheel", "--no-isolation", "--outdir", tmp_path / "dist", cwd=sources)
    wheels = list((tmp_path / "dist").glob("tavex_gps-*.whl"))
    assert len(wheels) == 1

    environment = tmp_path / "venv"
    run(sys.executable, "-m", "venv", environment)
    python = environment / "bin" / "python"
    run(python, "-m", "pip", "install", "--no-index", wheels[0])
    shown = run(python, "-m", "pip", "show", "tavex-gps").stdout
    assert "Name: tavex-gps\n" in shown and "Location: " + str(environment) in shown

    loaded = subprocess.run([TOOL, "load", "--format", "json", MODEL], capture_output=True, text=True, check=True)
    expected = [(item["id"], [(group["name"], bytes.fromhex(group["octets"])) for group in item["groups"]])
                for item in map(json.loads, loaded.stdout.splitlines())]
    # Elsewhere, with nothing of the build tree or the system's packages on the path.
    used = subprocess.run([python, "-I", "-c", SCRIPT, MODEL, repr(expected)], capture_output=True, cwd=tmp_path,
                          check=True)
    module, plugin, same, changed, document = used.stdout.split(b"\n", 4)
    package = Path(module.decode()).parent
    assert package.is_relative_to(environment) and Path(plugin.decode()).parent == package / "lib"
    assert same == b"True" and int(changed) > 0
    tool_set = subprocess.run([TOOL, "set", MODEL, "--id", "wall-*", "VPMesh.Color=ff0000"], capture_output=True,
                              check=True)
    assert document == tool_set.stdout

    run(python, "-m", "pip", "uninstall", "--yes", "tavex-gps")
    assert not package.exists()
    assert subprocess.run([python, "-I", "-c", "import tavex_gps"], capture_output=True, cwd=tmp_path).returncode == 1
