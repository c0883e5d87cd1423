#include "WithoutGil.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace TavexGpsPython {

namespace {

// Set at the interpreter's exit, under the GIL.
bool Ending = false;
// How many sections without the GIL have begun and not yet ended; changed under the GIL, read
// without it too.
std::atomic<int> Sections{0};
std::atomic<unsigned> Forks{0};

void CountFork() {
  Forks.fetch_add(1, std::memory_order_relaxed);
  Sections.store(0, std::memory_order_relaxed);
}

// Watched from the module's loading on, before any section begins.
const bool kForksWatched = ::pthread_atfork(nullptr, nullptr, &CountFork) == 0;

// tavex_gps.Error, raised as a type and a text, which Python makes the exception of only once
// the call has returned: making it here would run the class's Python code.
class RefusedAtExit final : public pybind11::builtin_exception {
 public:
  using builtin_exception::builtin_exception;
  void set_error() const override {
    PyObject* const package = PyDict_GetItemString(PyImport_GetModuleDict(), "tavex_gps");
    PyObject* const error = package != nullptr ? PyObject_GetAttrString(package, "Error") : nullptr;
    PyErr_SetString(error != nullptr ? error : PyExc_RuntimeError, what());
    Py_XDECREF(error);
  }
};

}  // namespace

SectionWithoutGil::SectionWithoutGil() { Sections.fetch_add(1); }

SectionWithoutGil::~SectionWithoutGil() { Sections.fetch_sub(1); }

bool InterpreterEnding() { return Ending; }

ModuleCall::ModuleCall() {
  if (Ending) throw RefusedAtExit("the interpreter is exiting: nothing more is read or written");
}

void MarkInterpreterEnding() { Ending = true; }

void WaitForSectionsWithoutGil() {
  // Looked at with the GIL held, when no thread can begin a section or end one that would then
  // want the GIL back.
  while (Sections.load() > 0) ReleasingGil([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
}

unsigned ForksSoFar() {
  if (!kForksWatched) throw std::runtime_error("cannot watch for fork()");
  return Forks.load(std::memory_order_relaxed);
}

}  // namespace TavexGpsPython
