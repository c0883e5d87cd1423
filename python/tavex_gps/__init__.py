"""The graphic properties of CAD objects in Tavex documents: the plug-in's load, save, apply, set
and diff from Python, on the same plug-in and readers as the tavex-gps command-line tool.

The work is done by the tool's own code in the extension tavex_gps._native; this file gives it
its Python face: signatures, types, the module's exceptions and warnings.
"""
from __future__ import annotations

import os
from typing import Any, Iterable, Iterator, Literal, Mapping, Optional, Protocol, Tuple, Union, overload

from . import _native
from ._native import Object, __version__

__all__ = ["Error", "Object", "PluginWarning", "apply", "apply_table", "decode", "diff", "load", "octets",
           "read_table", "save", "set", "widths", "words", "__version__"]


class Error(ValueError):
    """Bad input: a malformed document, a bad object, row or change, a failed read or write.

    The text is the tool's message without "tavex-gps: ". file, line and column say where it
    points, as the tool knows them, None where it names none.
    """

    def __init__(self, message: str, file: Optional[str] = None, line: Optional[int] = None,
                 column: Optional[int] = None) -> None:
        super().__init__(message)
        self.file = file
        self.line = line
        self.column = column

    def __reduce__(self) -> Tuple[Any, ...]:
        return (type(self), (str(self), self.file, self.line, self.column))


class PluginWarning(UserWarning):
    """A line the plug-in says while it loads, such as its word on an element it does not know
    ("Drop23 KELTavexGraphicProperty load not yet implemented VPTexture"): given to warnings.warn,
    so that a script can filter it, instead of written to standard error."""


class Readable(Protocol):
    """A binary file object: what read() gives is bytes."""

    def read(self, size: int = ..., /) -> bytes: ...


class Writable(Protocol):
    """A binary file object that is written to."""

    def write(self, data: bytes, /) -> Any: ...


#: A document: a path, its bytes, or a binary file object.
Source = Union[str, "os.PathLike[str]", bytes, Readable]
#: Where a document is written: a path or a binary file object.
Target = Union[str, "os.PathLike[str]", Writable]
#: An object as save and apply take it: an Object, or (id, [(group, octets), ...]).
ObjectLike = Union[Object, Tuple[str, Iterable[Tuple[str, bytes]]]]


def load(source: Source, *, jobs: int = 1, chunk_size: Optional[int] = None) -> _native.Objects:
    """Iterates over the objects of a document, one for each GraphicPropertySet block, in load's order.

    source: a path (str or os.PathLike), bytes, or a binary file object, which is read in chunks of
        chunk_size bytes (256 KiB by default).
    jobs: how many threads parse the document; the objects are the same for any number.
    chunk_size: the input a job takes at a time, as tavex-gps load --chunk-size.

    The document is read as it is iterated, so memory does not grow with it, and the GIL is released
    while the parser runs. Breaking off the iteration (or close()) stops the reading. A malformed
    document raises Error after the objects before the fault; Ctrl+C raises KeyboardInterrupt.
    """
    return _native.load(source, jobs, chunk_size)


def decode(group: str, octets: bytes) -> dict[str, Any]:
    """Decodes a group's octets as tavex-gps decode does.

    Returns a dict: "status" ("S_OK" or "E_FAIL") and the record's twelve fields as ints, named as
    in decode --format json. An unknown group name raises Error.
    """
    return _native.decode(group, octets)


def words(group: str, octets: bytes) -> dict[str, str]:
    """The group's properties in words: {attribute: text}, the texts the plug-in's save path writes
    for the octets (the cells of load --format csv's table), absent attributes left out."""
    return _native.words(group, octets)


def octets(group: str, words: Mapping[str, str]) -> bytes:
    """The octets the plug-in's load path makes of the group's element with these attribute texts;
    an empty text counts as absent. A text the load path cannot read raises Error naming the
    attribute."""
    return _native.octets(group, dict(words))


def save(objects: Iterable[ObjectLike], file: Optional[Target] = None) -> Optional[bytes]:
    """The document tavex-gps save writes for objects.

    objects: an iterable of Object or of (id, groups) pairs, groups being (name, octets) pairs.
    file: None to return the document as bytes, or a path or a binary file object to write it to.
    A bad object raises Error naming its place in objects ("objects[3]: ...").
    """
    return _native.save(objects, file)


def apply(document: Source, changes: Iterable[ObjectLike], *, output: Optional[Target] = None,
          in_place: bool = False, jobs: int = 1) -> Optional[bytes]:
    """The document as it is, but with the blocks of the changed objects saved anew, as tavex-gps apply.

    document: a source as for load; changes: objects as for save.
    Returns the document as bytes; with output= (a path or a binary file object) writes it there,
    and with in_place=True over document, which must be a path. A path is replaced only once the
    whole document is written without error, through a temporary file beside it, as the tool does.
    An object that the document does not have raises Error, and a path is then left as it was.
    """
    return _native.apply(document, changes, output, in_place, jobs)


def set(document: Source, ids: Union[str, Iterable[str]], changes: Mapping[str, str], *,
        output: Optional[Target] = None, in_place: bool = False, jobs: int = 1) -> int:
    """Sets attributes of every object whose id matches a pattern, as tavex-gps set does.

    ids: a shell wildcard (*, ?, [...]) or a list of them, as set --id; an object is one whose
        element holds a block, as load lists them.
    changes: {"GROUP.ATTRIBUTE": text}, e.g. {"VPMesh.Color": "ff0000", "VPLine.Width": "0.5"};
        "-" drops the attribute. A group an object lacks is added.
    output: a path or a binary file object (io.BytesIO() for bytes) to write the document to; or
        in_place=True over document, which must be a path. A path is replaced only once the whole
        document is written and every pattern has matched.
    Returns how many objects changed. A pattern that no id matches raises Error and writes nothing;
    so does a change that the plug-in's load path cannot read ("changes['VPMesh.Color']: ...").
    """
    return _native.set(document, ids, dict(changes), output, in_place, jobs)


@overload
def read_table(source: Source, *, jobs: int = 1, as_frame: Literal[False] = False) -> list[dict[str, str]]: ...


@overload
def read_table(source: Source, *, jobs: int = 1, as_frame: Literal[True]) -> Any: ...


def read_table(source: Source, *, jobs: int = 1, as_frame: bool = False) -> Any:
    """The table of load --format csv: one dict for each row, the eight columns id, group, Show,
    Pick, Color, LineType, Width and Symbol, each a str ("" for an empty cell).

    source: a document as for load. With as_frame=True, a pandas DataFrame of the same strings
    (empty cells "", never NaN). A malformed document raises Error.
    """
    return _native.read_table(source, jobs, as_frame)


def apply_table(document: Source, rows: Iterable[Mapping[str, Optional[str]]], *,
                output: Optional[Target] = None, in_place: bool = False, jobs: int = 1) -> Optional[bytes]:
    """The document with a table in words applied, as tavex-gps apply DOCUMENT TABLE applies it.

    rows: an iterable of dicts with "id", "group" and any of the six attributes, or a pandas
        DataFrame of such columns (what read_table gives). A cell "" (or None, or NaN) keeps the
        attribute, "-" drops it, any other str replaces it; a block whose rows change nothing keeps
        its bytes, so the unchanged table gives the document byte for byte.
    Returns the document as bytes, or writes it as apply does (output=, in_place=True). Every cell
    is checked before a byte is written; a mistake raises Error naming its row and column
    ("rows[7]: column Color: ..."), and an object the document lacks raises Error.
    """
    return _native.apply_table(document, rows, output, in_place, jobs)


def diff(old: Source, new: Source) -> Iterator[Tuple[str, Object]]:
    """The objects whose graphic properties differ between two documents, as tavex-gps diff lists them.

    old, new: documents as for load. Returns an iterator of (change, Object) in diff's order: NEW's
    order first, then the objects only OLD has. change is "changed" or "added", the Object with
    NEW's groups, or "removed", the Object without groups. Malformed XML in either raises Error
    before anything is given.
    """
    return _native.diff(old, new)


def widths() -> list[float]:
    """The host's line widths in millimetres for the thickness numbers 0 to 63."""
    return _native.widths()
