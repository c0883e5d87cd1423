#include "LoadIterator.h"

#include <chrono>

#include "LoadedObjects.h"
#include "ModuleHost.h"

namespace py = pybind11;

namespace TavexGpsPython {

namespace {

// How long a wait for the reader lasts before the waiting thread looks for a signal.
constexpr std::chrono::milliseconds kSignalCheckInterval{20};

}  // namespace

LoadIterator::LoadIterator(py::handle iSource, unsigned iJobs, std::size_t iChunkSize)
    : Source(std::make_unique<ModuleSource>(iSource, iChunkSize != 0 ? iChunkSize : kFileChunkSize)),
      Input(Source->Open()),
      Stream(std::make_unique<ObjectStream>(*Input, ModulePlugin(), iJobs, iChunkSize)) {}

py::object LoadIterator::Next() {
  for (;;) {
    std::string_view id;
    if (Reader && Reader->NextObject(id)) {
      LoadedObject object = StartObject(id);
      PackedGroup group;
      while (Reader->NextGroup(group)) AddGroup(object, group.Group, group.Octets);
      return py::cast(std::move(object));
    }
    Reader.reset();
    if (Stream == nullptr) throw py::stop_iteration();
    ObjectStream::Step step;
    {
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
      Close();
      if (raised) throw *raised;
      throw py::stop_iteration();
    }
  }
}

void LoadIterator::Close() {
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
