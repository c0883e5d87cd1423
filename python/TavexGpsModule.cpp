// tavex_gps: the plug-in's load, save, apply and diff for Python scripts, on the tool's own layers.
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <memory>
#include <optional>

#include "Differences.h"
#include "DocumentFunctions.h"
#include "GroupFunctions.h"
#include "LoadIterator.h"
#include "LoadedObjects.h"
#include "ModuleErrors.h"
#include "ModuleHost.h"
#include "TableFunctions.h"

namespace py = pybind11;

namespace TavexGpsPython {

namespace {

py::object& ErrorClass() {
  static auto* error = new py::object;
  return *error;
}

py::object OrNone(const std::optional<std::size_t>& iValue) {
  return iValue ? py::object(py::int_(*iValue)) : py::object(py::none());
}

unsigned JobsOf(int iJobs) {
  if (iJobs < 1) throw py::value_error("jobs must be 1 or more");
  return static_cast<unsigned>(iJobs);
}

std::size_t ChunkSizeOf(const std::optional<long long>& iChunkSize) {
  if (!iChunkSize) return 0;
  if (*iChunkSize < 1) throw py::value_error("chunk_size must be 1 or more");
  return static_cast<std::size_t>(*iChunkSize);
}

}  // namespace

}  // namespace TavexGpsPython

PYBIND11_MODULE(tavex_gps, m) {
  using namespace TavexGpsPython;
  m.doc() = R"(The graphic properties of CAD objects in Tavex documents: the plug-in's load, save, apply and
diff from Python, on the same plug-in and readers as the tavex-gps command-line tool.)";
  m.attr("__version__") = TAVEX_GPS_VERSION;

  py::exec(R"(
class Error(ValueError):
    """Bad input: a malformed document, a bad object or group, a failed read or write.

    The text is the tool's message without "tavex-gps: ". file, line and column say where,
    None where the message names none.
    """

    def __init__(self, message, file=None, line=None, column=None):
        super().__init__(message)
        self.file = file
        self.line = line
        self.column = column
)",
           m.attr("__dict__"));
  ErrorClass() = m.attr("Error");
  py::register_exception_translator([](std::exception_ptr iError) {
    try {
      if (iError) std::rethrow_exception(iError);
    } catch (const ModuleError& error) {
      const py::object raised = ErrorClass()(error.what(), error.File ? py::object(py::str(*error.File)) : py::none(),
                                             OrNone(error.Line), OrNone(error.Column));
      PyErr_SetObject(ErrorClass().ptr(), raised.ptr());
    }
  });
  // The plug-in is opened on import, so that a module without it fails at once.
  ModulePlugin();

  BindObject(m);
  py::module_::import("atexit").attr("register")(py::cpp_function(&LoadIterator::CloseAll));

  py::class_<LoadIterator>(m, "_Objects", "The objects of a document, read as they are iterated.")
      .def("__iter__", [](py::object iSelf) { return iSelf; })
      .def("__next__", &LoadIterator::Next)
      .def("close", &LoadIterator::Close, "Stops reading and lets the document go.")
      .def("__enter__", [](py::object iSelf) { return iSelf; })
      .def("__exit__", [](LoadIterator& iSelf, py::args) { iSelf.Close(); });

  m.def(
      "load",
      [](py::handle iSource, int iJobs, std::optional<long long> iChunkSize) {
        return std::make_unique<LoadIterator>(iSource, JobsOf(iJobs), ChunkSizeOf(iChunkSize));
      },
      py::arg("source"), py::kw_only(), py::arg("jobs") = 1, py::arg("chunk_size") = py::none(),
      R"(Iterates over the objects of a document, one for each GraphicPropertySet block, in load's order.

source: a path (str or os.PathLike), bytes, or a binary file object, which is read in chunks of
    chunk_size bytes (256 KiB by default).
jobs: how many threads parse the document; the objects are the same for any number.
chunk_size: the input a job takes at a time, as tavex-gps load --chunk-size.

The document is read as it is iterated, so memory does not grow with it, and the GIL is released
while the parser runs. Breaking off the iteration (or close()) stops the reading. A malformed
document raises Error after the objects before the fault; Ctrl+C raises KeyboardInterrupt.)");
  m.def("decode", &Decode, py::arg("group"), py::arg("octets"),
        R"(Decodes a group's octets as tavex-gps decode does.

Returns a dict: "status" ("S_OK" or "E_FAIL") and the record's twelve fields as ints, named as in
decode --format json. An unknown group name raises Error.)");
  m.def("save", &Save, py::arg("objects"), py::arg("file") = py::none(),
        R"(The document tavex-gps save writes for objects.

objects: an iterable of Object or of (id, groups) pairs, groups being (name, octets) pairs.
file: None to return the document as bytes, or a path or a binary file object to write it to.
A bad object raises Error naming its place in objects ("objects[3]: ...").)");
  m.def(
      "apply",
      [](py::handle iDocument, py::handle iChanges, py::handle iOutput, bool iInPlace, int iJobs) {
        return Apply(iDocument, iChanges, iOutput, iInPlace, JobsOf(iJobs));
      },
      py::arg("document"), py::arg("changes"), py::kw_only(), py::arg("output") = py::none(),
      py::arg("in_place") = false, py::arg("jobs") = 1,
      R"(The document as it is, but with the blocks of the changed objects saved anew, as tavex-gps apply.

document: a path, bytes or a binary file object; changes: objects as for save.
Returns the document as bytes; with output= (a path or a binary file object) writes it there, and
with in_place=True over document, which must be a path. A path is replaced only once the whole
document is written without error, through a temporary file beside it, as the tool does. An object
that the document does not have raises Error, and a path is then left as it was.)");
  m.def(
      "set",
      [](py::handle iDocument, py::handle iIds, const py::dict& iChanges, py::handle iOutput, bool iInPlace,
         int iJobs) { return Set(iDocument, iIds, iChanges, iOutput, iInPlace, JobsOf(iJobs)); },
      py::arg("document"), py::arg("ids"), py::arg("changes"), py::kw_only(), py::arg("output") = py::none(),
      py::arg("in_place") = false, py::arg("jobs") = 1,
      R"(Sets attributes of every object whose id matches a pattern, as tavex-gps set does.

ids: a shell wildcard (*, ?, [...]) or a list of them, as set --id; an object is one whose
    element holds a block, as load lists them.
changes: {"GROUP.ATTRIBUTE": text}, e.g. {"VPMesh.Color": "ff0000", "VPLine.Width": "0.5"};
    "-" drops the attribute. A group an object lacks is added.
output: a path or a binary file object (io.BytesIO() for bytes) to write the document to; or
    in_place=True over document, which must be a path. A path is replaced only once the whole
    document is written and every pattern has matched.
Returns how many objects changed. A pattern that no id matches raises Error and writes nothing;
so does a change that the plug-in's load path cannot read ("changes['VPMesh.Color']: ...").)");
  m.def(
      "read_table",
      [](py::handle iSource, int iJobs, bool iAsFrame) { return ReadTable(iSource, JobsOf(iJobs), iAsFrame); },
      py::arg("source"), py::kw_only(), py::arg("jobs") = 1, py::arg("as_frame") = false,
      R"(The table of load --format csv: one dict for each row, the eight columns id, group, Show, Pick,
Color, LineType, Width and Symbol, each a str ("" for an empty cell).

source: a document as for load. With as_frame=True, a pandas DataFrame of the same strings
(empty cells "", never NaN). A malformed document raises Error.)");
  m.def(
      "apply_table",
      [](py::handle iDocument, py::handle iRows, py::handle iOutput, bool iInPlace, int iJobs) {
        return ApplyTable(iDocument, iRows, iOutput, iInPlace, JobsOf(iJobs));
      },
      py::arg("document"), py::arg("rows"), py::kw_only(), py::arg("output") = py::none(), py::arg("in_place") = false,
      py::arg("jobs") = 1,
      R"(The document with a table in words applied, as tavex-gps apply DOCUMENT TABLE applies it.

rows: an iterable of dicts with "id", "group" and any of the six attributes, or a pandas
    DataFrame of such columns (what read_table gives). A cell "" (or None, or NaN) keeps the
    attribute, "-" drops it, any other str replaces it; a block whose rows change nothing keeps
    its bytes, so the unchanged table gives the document byte for byte.
Returns the document as bytes, or writes it as apply does (output=, in_place=True). Every cell
is checked before a byte is written; a mistake raises Error naming its row and column
("rows[7]: column Color: ..."), and an object the document lacks raises Error.)");
  m.def("words", &Words, py::arg("group"), py::arg("octets"),
        R"(The group's properties in words: {attribute: text}, the texts the plug-in's save path writes
for the octets (the cells of load --format csv's table), absent attributes left out.)");
  m.def("octets", &Octets, py::arg("group"), py::arg("words"),
        R"(The octets the plug-in's load path makes of the group's element with these attribute texts;
an empty text counts as absent. A text the load path cannot read raises Error naming the attribute.)");
  py::class_<DiffIterator>(m, "_Differences", "The objects that differ between two documents, in diff's order.")
      .def("__iter__", [](py::object iSelf) { return iSelf; })
      .def("__next__", &DiffIterator::Next);
  m.def("diff", &Diff, py::arg("old"), py::arg("new"),
        R"(The objects whose graphic properties differ between two documents, as tavex-gps diff lists them.

old, new: documents as for load. Returns an iterator of (change, Object) in diff's order: NEW's
order first, then the objects only OLD has. change is "changed" or "added", the Object with NEW's
groups, or "removed", the Object without groups. Malformed XML in either raises Error before
anything is given.)");
  m.def("widths", &Widths, "The host's line widths in millimetres for the thickness numbers 0 to 63.");
}
