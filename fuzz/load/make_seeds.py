#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_load: typical elements and the notable fallbacks of each reader.

The input layout is that of FuzzedDataProvider as fuzz_load.cpp consumes it: integral choices are
taken from the end of the input, texts from the front (each ended by a backslash and one other
character; a doubled backslash stands for one).
"""
import pathlib

GROUPS = ["VPGlobal", "VPMesh", "VPEdge", "VPLine", "VPPoint", "VPAsm"]
ATTRIBUTES = ["Show", "Pick", "Color", "LineType", "Width", "Symbol"]

# Each seed: elements of (name, [(attribute, text)], reset, read).
SEEDS = {
    "global": [("VPGlobal", [("Show", "false"), ("Pick", "false")], True, True),
               ("VPGlobal", [("Show", "yes"), ("Pick", "")], True, True)],
    "mesh": [("VPMesh", [("Color", "ff000080")], True, True),
             ("VPMesh", [("Color", "12AbEf")], True, True),
             ("VPMesh", [("Color", "80")], True, True)],
    "mesh_fallbacks": [("VPMesh", [("Color", "ff 00 00")], True, True),
                       ("VPMesh", [("Color", "801")], True, True),
                       ("VPMesh", [("Color", "#ff0000")], True, True),
                       ("VPMesh", [("Color", "ff00008")], True, True)],
    "curves": [("VPEdge", [("Color", "0080ff"), ("LineType", "DOTTED"), ("Width", "0.5")], True, True),
               ("VPLine", [("LineType", "DASHED"), ("Width", "0.35")], True, True),
               ("VPLine", [("LineType", "WAVY"), ("Width", "0,35")], True, True)],
    "widths": [("VPLine", [("Width", "0")], True, True),
               ("VPLine", [("Width", "1029")], True, True),
               ("VPLine", [("Width", "nan")], True, True),
               ("VPLine", [("Width", "-1e308")], True, True)],
    "point": [("VPPoint", [("Symbol", "STAR"), ("Color", "00ff00")], True, True),
              ("VPPoint", [("Symbol", "NOTUSED")], True, True),
              ("VPPoint", [("Symbol", "CIRCLE"), ("Color", "ff000080")], True, True)],
    "asm": [("VPAsm", [("Color", "ff000080"), ("LineType", "PHANTOM")], True, True),
            ("VPAsm", [("Color", "80"), ("LineType", "JIS-AXIS"), ("Width", "29")], True, True)],
    "unknown": [("VPOther", [("Color", "ff0000")], True, True),
                ("plugin:VPMesh", [("Color", "ff0000")], True, True),
                ("%s%n", [], True, True)],
    "no_reset": [("VPLine", [("LineType", "DASHED")], True, True),
                 ("VPPoint", [], False, True),
                 ("VPMesh", [("Color", "zz")], False, True),
                 ("VPAsm", [], False, False)],
}


def text(value):
    return value.replace("\\", "\\\\").encode("latin-1") + b"\\x"


def seed(elements):
    front, back = b"", []
    for name, attributes, reset, read in elements:
        back.append((0 if reset else 1) | (0 if read else 2))
        if name in GROUPS:
            back.append(GROUPS.index(name))
        else:
            back.append(7)
            front += text(name)
        back.append(len(attributes))
        for attribute, value in attributes:
            back.append(ATTRIBUTES.index(attribute))
            front += text(value)
    return front + bytes(reversed(back))


if __name__ == "__main__":
    folder = pathlib.Path(__file__).resolve().parents[1] / "corpus" / "fuzz_load"
    folder.mkdir(parents=True, exist_ok=True)
    for name, elements in SEEDS.items():
        (folder / name).write_bytes(seed(elements))
