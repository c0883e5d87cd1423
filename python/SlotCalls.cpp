#include "SlotCalls.h"

namespace py = pybind11;

namespace TavexGpsPython {

namespace {

py::object OrNone(const std::optional<std::size_t>& iValue) {
  return iValue ? py::object(py::int_(*iValue)) : py::object(py::none());
}

}  // namespace

void RaiseModuleError(const ModuleError& iError) {
  try {
    // The package defines Error before it calls anything here.
    const py::object errorClass = py::module_::import("tavex_gps").attr("Error");
    const py::object raised = errorClass(iError.what(), iError.File ? py::object(py::str(*iError.File)) : py::none(),
                                         OrNone(iError.Line), OrNone(iError.Column));
    PyErr_SetObject(errorClass.ptr(), raised.ptr());
  } catch (py::error_already_set& error) {
    // What went wrong in making the error is raised instead.
    error.restore();
  }
}

}  // namespace TavexGpsPython
