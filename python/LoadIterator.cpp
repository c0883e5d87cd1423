#include "LoadIterator.h"

#include <structmember.h>

#include <chrono>
#include <unordered_set>
#include <utility>
#include <vector>

#include "LoadedObjects.h"
#include "ModuleErrors.h"
#include "ModuleHost.h"
#include "PluginLines.h"
#include "SlotCalls.h"
#include "WithoutGil.h"

namespace py = pybind11;

namespace TavexGpsPython {

namespace {

// How long a wait for the reader lasts before the waiting thread looks for a signal.
constexpr std::chrono::milliseconds kSignalCheckInterval{20};

// The iterators not yet destroyed, guarded by the GIL.
std::unordered_set<LoadIterator*>& OpenIterators() {
  static auto* open = new std::unordered_set<LoadIterator*>;
  return *open;
}

void RefuseWhile(bool iWaiting) {
  if (iWaiting) throw py::value_error("the objects are being taken by another thread");
}

// tavex_gps._native.Objects as the C API lays it out.
struct ObjectsData {
  PyObject Head;
  LoadIterator* Iterator;
  PyObject* WeakReferences;
};

PyTypeObject* ObjectsType = nullptr;

LoadIterator& IteratorOf(PyObject* iSelf) { return *reinterpret_cast<ObjectsData*>(iSelf)->Iterator; }

void Dealloc(PyObject* iSelf) {
  ObjectsData* const objects = reinterpret_cast<ObjectsData*>(iSelf);
  if (objects->WeakReferences != nullptr) PyObject_ClearWeakRefs(iSelf);
  delete objects->Iterator;
  PyTypeObject* const type = Py_TYPE(iSelf);
  type->tp_free(iSelf);
  Py_DECREF(type);
}

PyObject* NextObject(PyObject* iSelf) {
  return FromPython<PyObject*>(nullptr, [iSelf] { return IteratorOf(iSelf).Next().release().ptr(); });
}

PyObject* Close(PyObject* iSelf, PyObject*) {
  return FromPython<PyObject*>(nullptr, [iSelf] {
    IteratorOf(iSelf).Close();
    return py::none().release().ptr();
  });
}

PyObject* Enter(PyObject* iSelf, PyObject*) { return py::handle(iSelf).inc_ref().ptr(); }

PyObject* Exit(PyObject* iSelf, PyObject*) { return Close(iSelf, nullptr); }

PyMethodDef kMethods[] = {{"close", &Close, METH_NOARGS, "Stops reading and lets the document go."},
                          {"__enter__", &Enter, METH_NOARGS, nullptr},
                          {"__exit__", &Exit, METH_VARARGS, nullptr},
                          {nullptr, nullptr, 0, nullptr}};

PyMemberDef kMembers[] = {{"__weaklistoffset__", T_PYSSIZET, offsetof(ObjectsData, WeakReferences), READONLY, nullptr},
                          {nullptr, 0, 0, 0, nullptr}};

}  // namespace

LoadIterator::LoadIterator(py::handle iSource, unsigned iJobs, std::size_t iChunkSize) {
  ForksBefore = ForksSoFar();
  // A load begun once the interpreter is ending, by a daemon thread, reads nothing: its threads
  // would outlive the interpreter.
  if (InterpreterEnding()) return;
  Parts.Source = std::make_unique<ModuleSource>(iSource, iChunkSize != 0 ? iChunkSize : kFileChunkSize);
  Parts.Input = Parts.Source->Open();
  Parts.Stream = std::make_unique<TavexGps::ObjectStream>(*Parts.Input, ModulePlugin(), iJobs, iChunkSize);
  OpenIterators().insert(this);
}

LoadIterator::~LoadIterator() {
  OpenIterators().erase(this);
  if (!OpenedBeforeFork()) {
    Release();
    return;
  }
  // The threads and the files are the parent's: the child lets go of nothing.
  static_cast<void>(Parts.Stream.release());
  static_cast<void>(Parts.Input.release());
  static_cast<void>(Parts.Source.release());
}

bool LoadIterator::OpenedBeforeFork() const { return ForksBefore != ForksSoFar(); }

void LoadIterator::EndAll() {
  MarkInterpreterEnding();
  {
    // Every load's parts are taken at once, under the GIL; then no thread finds any to use.
    std::vector<OpenParts> parts;
    for (LoadIterator* iterator : OpenIterators()) {
      if (iterator->OpenedBeforeFork()) continue;
      iterator->Reader.reset();
      parts.push_back(std::move(iterator->Parts));
    }
    // A thread waiting in a stream's Next finds it ended; one closing a load ends its threads.
    WithoutGil([&parts] {
      for (OpenParts& open : parts) StopAndClose(open);
    });
  }
  // The loads' sources, a section each while a file object's is fed, are gone; the edits, diffs
  // and tables under way end as they would.
  WaitForSectionsWithoutGil();
}

py::object LoadIterator::Next() {
  if (OpenedBeforeFork()) throw ModuleError("the load was opened before fork()");
  RefuseWhile(Waiting);
  for (;;) {
    if (InterpreterEnding()) throw py::stop_iteration();
    TavexGps::PackedObject packed;
    if (Reader && Reader->Next(packed)) {
      return ObjectValue(packed);
    }
    Reader.reset();
    if (Parts.Stream == nullptr) throw py::stop_iteration();
    TavexGps::ObjectStream::Step step;
    {
      // Cleared however the wait ends, a throw included, so that the load stays usable.
      struct WaitMark {
        bool& Waiting;
        explicit WaitMark(bool& ioWaiting) : Waiting(ioWaiting) { Waiting = true; }
        ~WaitMark() { Waiting = false; }
      } mark(Waiting);
      TavexGps::ObjectStream& stream = *Parts.Stream;
      step = WithoutGil([this, &stream] { return stream.Next(Batch, kSignalCheckInterval); });
    }
    // The interpreter began to end meanwhile, and took the stream.
    if (InterpreterEnding()) throw py::stop_iteration();
    // What the plug-in said while the objects so far were read comes before them.
    WarnPluginLines();
    if (step == TavexGps::ObjectStream::Step::Batch) {
      Reader.emplace(Batch);
    } else if (step == TavexGps::ObjectStream::Step::TimedOut) {
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    } else {
      const TavexGps::InputFault& error = Parts.Stream->Error();
      std::optional<ModuleError> raised;
      if (!error.Text.empty()) raised = Parts.Source->Error(error);
      Release();
      if (raised) throw *raised;
      throw py::stop_iteration();
    }
  }
}

void LoadIterator::Close() {
  // In a child of fork(), closing the parent's load would wait for threads the child does not have.
  if (OpenedBeforeFork()) return;
  RefuseWhile(Waiting);
  Release();
}

void LoadIterator::Release() {
  Reader.reset();
  // Taken from the iterator first: another thread may use or destroy it while this one is
  // without the GIL.
  OpenParts parts = std::move(Parts);
  if (parts.Source == nullptr) return;
  WithoutGil([&parts] { StopAndClose(parts); });
}

py::object LoadObjects(py::handle iSource, unsigned iJobs, std::size_t iChunkSize) {
  auto iterator = std::make_unique<LoadIterator>(iSource, iJobs, iChunkSize);
  ObjectsData* const objects = PyObject_New(ObjectsData, ObjectsType);
  if (objects == nullptr) throw py::error_already_set();
  objects->Iterator = iterator.release();
  objects->WeakReferences = nullptr;
  return py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(objects));
}

void BindObjects(py::module_& iModule) {
  static PyType_Slot slots[] = {{Py_tp_doc, const_cast<char*>("The objects of a document, read as they are iterated.")},
                                {Py_tp_dealloc, reinterpret_cast<void*>(&Dealloc)},
                                {Py_tp_iter, reinterpret_cast<void*>(&PyObject_SelfIter)},
                                {Py_tp_iternext, reinterpret_cast<void*>(&NextObject)},
                                {Py_tp_methods, kMethods},
                                {Py_tp_members, kMembers},
                                {0, nullptr}};
  static PyType_Spec description = {"tavex_gps._native.Objects", sizeof(ObjectsData), 0,
                                    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE | Py_TPFLAGS_DISALLOW_INSTANTIATION,
                                    slots};
  const py::object type = py::reinterpret_steal<py::object>(PyType_FromSpec(&description));
  if (!type) throw py::error_already_set();
  // Held for the process's life, as the module's types are.
  ObjectsType = reinterpret_cast<PyTypeObject*>(type.inc_ref().ptr());
  iModule.add_object("Objects", type);
  py::module_::import("atexit").attr("register")(py::cpp_function(&LoadIterator::EndAll));
}

void LoadIterator::StopAndClose(OpenParts& ioParts) {
  // The reader may wait for a file object's feeder, which needs the GIL.
  if (ioParts.Stream != nullptr) ioParts.Stream->Stop();
  ioParts.Input.reset();
  if (ioParts.Source != nullptr) ioParts.Source->EndFeeding();
}

}  // namespace TavexGpsPython
