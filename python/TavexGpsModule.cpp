// tavex_gps._native: the plug-in's load, save, apply, set and diff for Python scripts, on the tool's
// own layers. The package's __init__.py gives each function its signature, types and docstring,
// and defines the exceptions and warnings raised here.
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
#include "PluginLines.h"
#include "SlotCalls.h"
#include "TableFunctions.h"
#include "WithoutGil.h"

namespace py = pybind11;

namespace TavexGpsPython {

namespace {

// The check has to come before the cast: -1 would turn into a huge unsigned count. The caller sees
// a plain ValueError here, not the module's Error.
unsigned JobsOf(int iJobs) {
  if (iJobs < 1) throw py::value_error("jobs must be 1 or more");
  return static_cast<unsigned>(iJobs);
}

// No value becomes 0, which ObjectStream takes as the tool's default. An explicit 0 is therefore
// refused, or it would quietly mean the default; 1 is the smallest size accepted.
std::size_t ChunkSizeOf(const std::optional<long long>& iChunkSize) {
  if (!iChunkSize) return 0;
  if (*iChunkSize < 1) throw py::value_error("chunk_size must be 1 or more");
  return static_cast<std::size_t>(*iChunkSize);
}

}  // namespace

}  // namespace TavexGpsPython

PYBIND11_MODULE(_native, m) {
  using namespace TavexGpsPython;
  m.doc() = "The tool's own code for tavex_gps, which gives it its Python face.";
  m.attr("__version__") = TAVEX_GPS_VERSION;

  py::register_exception_translator([](std::exception_ptr iError) {
    try {
      if (iError) std::rethrow_exception(iError);
    } catch (const ModuleError& error) {
      RaiseModuleError(error);
    }
  });
  // The plug-in is opened on import, so that a module without it fails at once.
  ModulePlugin();
  CatchPluginLines();

  BindObject(m);

  BindObjects(m);
  // A load begun once exit has begun reads nothing, and what it makes runs no Python code.
  m.def("load", [](py::handle iSource, int iJobs, std::optional<long long> iChunkSize) {
    const SectionWithoutGil call;
    return LoadObjects(iSource, JobsOf(iJobs), ChunkSizeOf(iChunkSize));
  });
  m.def("decode", WaitedForAtExit(&Decode));
  m.def("save", WaitedForAtExit(&Save));
  m.def("apply",
        WaitedForAtExit(+[](py::handle iDocument, py::handle iChanges, py::handle iOutput, bool iInPlace, int iJobs) {
          return Apply(iDocument, iChanges, iOutput, iInPlace, JobsOf(iJobs));
        }));
  m.def("set", WaitedForAtExit(+[](py::handle iDocument, py::handle iIds, const py::dict& iChanges, py::handle iOutput,
                                   bool iInPlace, int iJobs) {
          return Set(iDocument, iIds, iChanges, iOutput, iInPlace, JobsOf(iJobs));
        }));
  m.def("read_table", WaitedForAtExit(+[](py::handle iSource, int iJobs, bool iAsFrame) {
          return ReadTable(iSource, JobsOf(iJobs), iAsFrame);
        }));
  m.def("apply_table",
        WaitedForAtExit(+[](py::handle iDocument, py::handle iRows, py::handle iOutput, bool iInPlace, int iJobs) {
          return ApplyTable(iDocument, iRows, iOutput, iInPlace, JobsOf(iJobs));
        }));
  m.def("words", WaitedForAtExit(&Words));
  m.def("octets", WaitedForAtExit(&Octets));
  py::class_<DiffIterator>(m, "Differences", "The objects that differ between two documents, in diff's order.")
      .def("__iter__", [](py::object iSelf) { return iSelf; })
      .def("__next__", &DiffIterator::Next);
  m.def("diff", WaitedForAtExit(&Diff));
  m.def("widths", WaitedForAtExit(&Widths));
}
