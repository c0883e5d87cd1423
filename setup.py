"""The wheel's build step: the project's CMake builds the extension tavex_gps._native, the plug-in
and the host framework for the interpreter that runs it, and the wheel holds them all, the two
libraries in the package's lib/, where the extension looks for them.

    python3 -m build --wheel --no-isolation

Nothing is fetched: CMake finds pybind11 and the Python headers on the machine, as the project's
own build does. pyproject.toml says the rest.
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    """The version the project's CMakeLists.txt gives, which the extension reports."""
    found = re.search(r"project\(\w+ VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())
    if found is None:
        raise RuntimeError("CMakeLists.txt names no project version")
    return found.group(1)


class CMakeBuild(build_ext):
    """Builds the extension with the project's CMake, and puts the libraries it opens beside it."""

    def build_extension(self, extension):
        build = Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        f"-DPython3_EXECUTABLE={sys.executable}", "-DTAVEX_BUILD_TESTS=OFF",
                        "-DTAVEX_BUILD_BENCHMARKS=OFF", "-DTAVEX_BUILD_FUZZERS=OFF"], check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.run(["cmake", "--build", str(build), "--target", "tavex_gps", "--parallel", jobs], check=True)
        target = Path(self.get_ext_fullpath(extension.name))
        built = build / "python" / "tavex_gps" / target.name
        if not built.is_file():
            raise RuntimeError(f"CMake built no {built}: is {sys.executable}'s Development.Module there?")
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)
        libraries = target.parent / "lib"
        libraries.mkdir(exist_ok=True)
        for library in ("libKELTavexGraphicProperty.so", "libKELHostFramework.so"):
            shutil.copyfile(build / "lib" / library, libraries / library)


setup(
    version=project_version(),
    packages=["tavex_gps"],
    package_dir={"": "python"},
    package_data={"tavex_gps": ["_native.pyi", "py.typed"]},
    ext_modules=[Extension("tavex_gps._native", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
