#pragma once

#include <pybind11/pybind11.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace TavexGpsPython {

// Runs iWork with the GIL released and takes it back. Not from a destructor, as
// pybind11::gil_scoped_release does: a thread that takes the GIL while the interpreter ends is
// ended by an unwinding that must not pass through a destructor, or the process aborts.
template <typename Work>
auto WithoutGil(Work&& iWork) -> decltype(iWork()) {
  PyThreadState* const state = PyEval_SaveThread();
  std::exception_ptr failure;
  if constexpr (std::is_void_v<decltype(iWork())>) {
    try {
      iWork();
    } catch (...) {
      failure = std::current_exception();
    }
    PyEval_RestoreThread(state);
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<decltype(iWork())> result;
    try {
      result.emplace(iWork());
    } catch (...) {
      failure = std::current_exception();
    }
    PyEval_RestoreThread(state);
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
  }
}

}  // namespace TavexGpsPython
