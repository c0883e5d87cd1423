#include "ModuleSource.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "WithoutGil.h"
#include "io/WrittenNumber.h"

namespace py = pybind11;

namespace TavexGpsPython {

namespace {

// Writes all of iBytes; false when the reading end went away.
bool WriteAll(int iDescriptor, std::string_view iBytes) {
  while (!iBytes.empty()) {
    const ssize_t written = ::write(iDescriptor, iBytes.data(), iBytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    iBytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string DescriptorPath(int iDescriptor) { return "/proc/self/fd/" + TavexGps::NumberString(iDescriptor); }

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
    if (Descriptor < 0 || !WriteAll(Descriptor, bytes)) throw std::runtime_error(std::strerror(errno));
    OpenPath = DescriptorPath(Descriptor);
    return;
  }
  if (!py::hasattr(iSource, "read")) {
    throw py::type_error("a document is a path (str or os.PathLike), bytes or a binary file object, not " +
                         std::string(py::str(iSource.get_type().attr("__name__"))));
  }
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
  Descriptor = ends[0];
  FeedEnd = ends[1];
  OpenPath = DescriptorPath(Descriptor);
  Name = NameOf(iSource);
  File = py::reinterpret_borrow<py::object>(iSource);
  FeederSection.emplace();
  Feeder = std::thread([this, iChunkSize] { Feed(iChunkSize); });
}

ModuleSource::~ModuleSource() {
  if (!FeedingEnded) WithoutGil([this] { EndFeeding(); });
}

void ModuleSource::EndFeeding() {
  if (FeedingEnded) return;
  FeedingEnded = true;
  StopFeeding = true;
  // The feeder may wait for room in the pipe, which closing its reading end ends with an error.
  if (Descriptor >= 0) ::close(Descriptor);
  if (Feeder.joinable()) Feeder.join();
}

void ModuleSource::Feed(std::size_t iChunkSize) {
  // A reader that stops early closes the pipe: the write then fails, and no SIGPIPE ends the
  // process, whatever handles it meanwhile (an apply's file replacement does).
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
  {
    py::gil_scoped_acquire gil;
    try {
      const py::object read = File.attr("read");
      while (!StopFeeding) {
        const py::object chunk = read(iChunkSize);
        if (!PyObject_CheckBuffer(chunk.ptr())) {
          throw py::type_error("read() gave " + std::string(py::str(chunk.get_type().attr("__name__"))) +
                               ", not bytes: the file is not opened in binary mode");
        }
        const py::buffer_info buffer = py::reinterpret_borrow<py::buffer>(chunk).request();
        const std::string_view bytes(static_cast<const char*>(buffer.ptr), static_cast<std::size_t>(buffer.size));
        if (bytes.empty()) break;
        if (!ReleasingGil([this, bytes] { return WriteAll(FeedEnd, bytes); })) break;
      }
    } catch (py::error_already_set& error) {
      const std::lock_guard lock(FailureLock);
      FeedFailure = std::string("cannot read the document: ") + error.what();
    } catch (py::type_error& error) {
      const std::lock_guard lock(FailureLock);
      FeedFailure = std::string("cannot read the document: ") + error.what();
    }
  }
  ::close(FeedEnd);
}

std::unique_ptr<TavexGps::InputFile> ModuleSource::Open() const {
  std::string error;
  std::unique_ptr<TavexGps::InputFile> file = TavexGps::InputFile::Open(OpenPath, error);
  if (file == nullptr) throw Error(TavexGps::TextFault(error));
  return file;
}

ModuleError ModuleSource::Error(const TavexGps::InputFault& iFault) const {
  {
    const std::lock_guard lock(FailureLock);
    if (!FeedFailure.empty()) return ModuleError(FeedFailure, Name);
  }
  return FaultError(iFault, OpenPath, Name);
}

}  // namespace TavexGpsPython
