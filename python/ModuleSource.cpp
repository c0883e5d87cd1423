/*
 * Turns what a script passes as a document into a path that the tool's readers can open, and turns
 * their faults into module errors. The constructor picks one of three forms, and only a file
 * object starts a thread. That thread and the script's thread share the pipe, the GIL and the
 * failure text, which has its own lock. A failed read is stored there and comes out when the
 * reading side asks for an error.
 */
#include "ModuleSource.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "WithoutGil.h"

namespace py = pybind11;

namespace TavexGpsPython {

namespace {

// A name that is neither a str nor a path is ignored: a file opened from descriptor 3 has the int
// 3 as its name.
std::optional<std::string> NameOf(py::handle iFile) {
  if (!py::hasattr(iFile, "name")) return {};
  const py::object name = iFile.attr("name");
  if (!py::isinstance<py::str>(name) && !py::hasattr(name, "__fspath__")) return {};
  return py::module_::import("os").attr("fsdecode")(name).cast<std::string>();
}

}  // namespace

ModuleSource::ModuleSource(py::handle iSource, std::size_t iChunkSize) {
  if (py::isinstance<py::str>(iSource) || py::hasattr(iSource, "__fspath__")) {
    const py::object path = py::module_::import("os").attr("fsdecode")(iSource);
    OpenPath = path.cast<std::string>();
    Name = OpenPath;
    return;
  }
  if (py::isinstance<py::bytes>(iSource)) {
    const std::string_view bytes = iSource.cast<std::string_view>();
    Descriptor = ::memfd_create("tavex_gps document", MFD_CLOEXEC);
    if (Descriptor < 0 || !TavexGps::WriteWhole(Descriptor, bytes)) throw std::runtime_error(std::strerror(errno));
    OpenPath = TavexGps::DescriptorPath(Descriptor);
    return;
  }
  if (!py::hasattr(iSource, "read")) {
    throw py::type_error("a document is a path (str or os.PathLike), bytes or a binary file object, not " +
                         std::string(py::str(iSource.get_type().attr("__name__"))));
  }
  Name = NameOf(iSource);
  File = py::reinterpret_borrow<py::object>(iSource);
  // Begun before the thread can ask for the GIL and, being declared before the feeder, ended only
  // after the feeder is destroyed.
  FeederSection.emplace();
  Feeder.emplace([this, iChunkSize](TavexGps::PipeFeeder& ioFeeder) { Feed(ioFeeder, iChunkSize); });
  OpenPath = Feeder->ReadingPath();
}

ModuleSource::~ModuleSource() {
  if (Feeder && !Feeder->Ended()) WithoutGil([this] { EndFeeding(); });
  if (Descriptor >= 0) ::close(Descriptor);
}

void ModuleSource::EndFeeding() {
  if (Feeder) Feeder->End();
}

void ModuleSource::Feed(TavexGps::PipeFeeder& ioFeeder, std::size_t iChunkSize) {
  // Taken outside the try, so the GIL is still held while the handlers read the Python error's
  // text.
  py::gil_scoped_acquire gil;
  try {
    const py::object read = File.attr("read");
    while (!ioFeeder.Ending()) {
      const py::object chunk = read(iChunkSize);
      if (!PyObject_CheckBuffer(chunk.ptr())) {
        throw py::type_error("read() gave " + std::string(py::str(chunk.get_type().attr("__name__"))) +
                             ", not bytes: the file is not opened in binary mode");
      }
      // The buffer view lives until the end of the pass, so the bytes stay valid while the GIL is
      // released for the write.
      const py::buffer_info buffer = py::reinterpret_borrow<py::buffer>(chunk).request();
      const std::string_view bytes(static_cast<const char*>(buffer.ptr), static_cast<std::size_t>(buffer.size));
      if (bytes.empty()) break;
      // A write to a full pipe can block, so other Python threads may run meanwhile; a write that
      // fails ends the feeding.
      if (!ReleasingGil([&ioFeeder, bytes] { return ioFeeder.Write(bytes); })) break;
    }
  } catch (py::error_already_set& error) {
    const std::lock_guard lock(FailureLock);
    FeedFailure = std::string("cannot read the document: ") + error.what();
  } catch (py::type_error& error) {
    const std::lock_guard lock(FailureLock);
    FeedFailure = std::string("cannot read the document: ") + error.what();
  }
}

std::unique_ptr<TavexGps::InputFile> ModuleSource::Open() const {
  std::string error;
  std::unique_ptr<TavexGps::InputFile> file = TavexGps::InputFile::Open(OpenPath, error, ShownName());
  if (file == nullptr) throw Error(TavexGps::TextFault(error));
  return file;
}

ModuleError ModuleSource::Error(const TavexGps::InputFault& iFault) const {
  {
    const std::lock_guard lock(FailureLock);
    // A failed read cuts the document short, so a fault found in the text may be only its
    // consequence.
    if (!FeedFailure.empty()) return ModuleError(FeedFailure, Name);
  }
  return FaultError(iFault, ShownName(), Name);
}

}  // namespace TavexGpsPython
