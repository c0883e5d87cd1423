#pragma once

#include <pybind11/pybind11.h>

#include <new>

#include "ModuleErrors.h"

namespace TavexGpsPython {

// Raises iError as tavex_gps.Error, with its file, line and column as values; for pybind11's
// translator and for the slots of the module's own types.
void RaiseModuleError(const ModuleError& iError);

// Runs what Python calls through a slot of one of the module's own types, which no pybind11
// wrapper guards: a C++ exception becomes the Python error it stands for, and iFailed is returned.
template <typename Result, typename Work>
Result FromPython(Result iFailed, const Work& iWork) {
  try {
    return iWork();
  } catch (pybind11::error_already_set& error) {
    error.restore();
  } catch (const pybind11::builtin_exception& error) {
    error.set_error();
  } catch (const ModuleError& error) {
    RaiseModuleError(error);
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
  }
  return iFailed;
}

}  // namespace TavexGpsPython
