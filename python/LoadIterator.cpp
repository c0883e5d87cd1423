#include "LoadIterator.h"

#include <chrono>
#include <unordered_set>
#include <vector>

#include "LoadedObjects.h"
#include "ModuleHost.h"
#include "listing/GroupForm.h"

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

}  // namespace

LoadIterator::LoadIterator(py::handle iSource, unsigned iJobs, std::size_t iChunkSize)
    : Source(std::make_unique<ModuleSource>(iSource, iChunkSize != 0 ? iChunkSize : kFileChunkSize)),
      Input(Source->Open()),
      Stream(std::make_unique<ObjectStream>(*Input, ModulePlugin(), iJobs, iChunkSize)) {
  OpenIterators().insert(this);
}

LoadIterator::~LoadIterator() {
  OpenIterators().erase(this);
  Release();
}

void LoadIterator::CloseAll() {
  // Releasing one lets go of the GIL while its threads stop, and other threads may then make or
  // destroy iterators: the set is not walked while it may change, and each iterator is looked
  // for in it again before it is released.
  const std::vector<LoadIterator*> open(OpenIterators().begin(), OpenIterators().end());
  for (LoadIterator* iterator : open) {
    if (OpenIterators().contains(iterator) && !iterator->Waiting) iterator->Release();
  }
}

py::object LoadIterator::Next() {
  RefuseWhile(Waiting);
  for (;;) {
    PackedObject packed;
    if (Reader && Reader->Next(packed)) {
      LoadedObject object = StartObject(packed.Id, packed.Rows);
      TavexGps::ForEachFormGroup(packed.Form, [&object](std::size_t iGroup, std::span<const std::uint8_t> iOctets) {
        AddGroup(object, iGroup, iOctets);
      });
      return py::cast(std::move(object));
    }
    Reader.reset();
    if (Stream == nullptr) throw py::stop_iteration();
    ObjectStream::Step step;
    {
      // Cleared however the wait ends, a throw included, so that the load stays usable.
      struct WaitMark {
        bool& Waiting;
        explicit WaitMark(bool& ioWaiting) : Waiting(ioWaiting) { Waiting = true; }
        ~WaitMark() { Waiting = false; }
      } mark(Waiting);
      py::gil_scoped_release release;
      step = Stream->Next(Batch, kSignalCheckInterval);
    }
    if (step == ObjectStream::Step::Batch) {
      Reader.emplace(Batch);
    } else if (step == ObjectStream::Step::TimedOut) {
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    } else {
      const std::string error = Stream->Error();
      std::optional<ModuleError> raised;
      if (!error.empty()) raised = Source->Error(error);
      Release();
      if (raised) throw *raised;
      throw py::stop_iteration();
    }
  }
}

void LoadIterator::Close() {
  RefuseWhile(Waiting);
  Release();
}

void LoadIterator::Release() {
  Reader.reset();
  {
    // The reader may wait for a file object's feeder, which needs the GIL.
    py::gil_scoped_release release;
    Stream.reset();
    Input.reset();
  }
  Source.reset();
}

}  // namespace TavexGpsPython
