#pragma once

#include <pybind11/pybind11.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace TavexGpsPython {

// The GIL let go while the tool's code works, and the module's calls, in sections that the
// interpreter's exit waits for. A thread that takes the GIL back once the interpreter is
// finalizing is ended by an unwinding, which aborts the process where it passes a destructor
// (pybind11::gil_scoped_release takes the GIL back in one) or pybind11's dispatcher (which stops
// every exception); the script's own code, which a call may run on its way, lets go of the GIL
// now and then too. So at exit (MarkInterpreterEnding, then WaitForSectionsWithoutGil, from an
// atexit function) every section is waited for, and no call begins anew.

// Counts a section without the GIL for as long as it lives; made and destroyed with the GIL held.
// A source whose thread takes the GIL to read a file object is one for its whole life.
class SectionWithoutGil {
 public:
  SectionWithoutGil();
  SectionWithoutGil(const SectionWithoutGil&) = delete;
  SectionWithoutGil& operator=(const SectionWithoutGil&) = delete;
  ~SectionWithoutGil();
};

// Whether the interpreter's exit has begun; read with the GIL held.
bool InterpreterEnding();

// A call of one of the module's functions, a section from its start to its end. Once the
// interpreter's exit has begun, it is refused: it raises tavex_gps.Error without running any
// Python code on the way.
class ModuleCall : SectionWithoutGil {
 public:
  ModuleCall();
};

// iFunction bound as a ModuleCall.
template <typename Result, typename... Arguments>
auto WaitedForAtExit(Result (*iFunction)(Arguments...)) {
  return [iFunction](Arguments... iArguments) -> Result {
    const ModuleCall call;
    return iFunction(std::forward<Arguments>(iArguments)...);
  };
}

// Runs iWork with the GIL released, and takes it back not from a destructor.
template <typename Work>
auto ReleasingGil(Work&& iWork) -> decltype(iWork()) {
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

// Runs iWork without the GIL, a section that exit waits for.
template <typename Work>
auto WithoutGil(Work&& iWork) -> decltype(iWork()) {
  const SectionWithoutGil section;
  return ReleasingGil(std::forward<Work>(iWork));
}

// At exit, with the GIL held: from now on no section begins.
void MarkInterpreterEnding();
// Then waits without the GIL until no thread is in a section: until each has the GIL back.
void WaitForSectionsWithoutGil();

// How many times the process has forked, counted in the child, whose count of sections starts
// again from none: the parent's threads are not in it. Throws std::runtime_error where forks
// cannot be watched.
unsigned ForksSoFar();

}  // namespace TavexGpsPython
