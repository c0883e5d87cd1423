#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "ModuleErrors.h"
#include "WithoutGil.h"
#include "io/InputFile.h"
#include "io/PipeFeeder.h"

namespace TavexGpsPython {

// What a file object is asked for at a time when the script does not say.
inline constexpr std::size_t kFileChunkSize = std::size_t{256} << 10;

// A document as a script gives it, made a file the tool's readers open: a path (str or
// os.PathLike) as it is; bytes in a file in memory; a binary file object through a pipe, which
// a thread of its own fills chunk by chunk, taking the GIL for each read.
class ModuleSource {
 public:
  // Throws pybind11::type_error for anything else.
  ModuleSource(pybind11::handle iSource, std::size_t iChunkSize);
  ModuleSource(const ModuleSource&) = delete;
  ModuleSource& operator=(const ModuleSource&) = delete;
  // With the GIL held; the files opened from the source must be closed already.
  ~ModuleSource();

  // Ends the feeding of a file object and waits for its thread, without the GIL, which the
  // thread may wait for; the files opened from the source must be closed already. Once done, the
  // destructor lets go of the GIL no more.
  void EndFeeding();

  // A path the script gave, which the tool may also write in place of.
  bool IsPath() const { return !Feeder && Descriptor < 0; }
  const std::string& Path() const { return OpenPath; }
  // Opens the source as the tool opens its input; throws ModuleError. A source of a file object
  // is opened once.
  std::unique_ptr<TavexGps::InputFile> Open() const;
  // The error to raise for the tool's fault about the source, its file, line and column taken as
  // they are: what reading a file object raised comes first.
  ModuleError Error(const TavexGps::InputFault& iFault) const;
  // How messages name the document: its path or file name, or iNameless.
  std::string ShownName(std::string_view iNameless = "the document") const {
    return Name ? *Name : std::string(iNameless);
  }

 private:
  // On the feeder's thread: the file object's chunks, read with the GIL, into the pipe.
  void Feed(TavexGps::PipeFeeder& ioFeeder, std::size_t iChunkSize);

  // A file object's: its feeder takes the GIL until the source is destroyed, which the
  // interpreter's exit waits for.
  std::optional<SectionWithoutGil> FeederSection;
  std::string OpenPath;
  std::optional<std::string> Name;  // how errors name the document
  int Descriptor = -1;              // of the file in memory
  pybind11::object File;
  mutable std::mutex FailureLock;
  std::string FeedFailure;
  std::optional<TavexGps::PipeFeeder> Feeder;
};

}  // namespace TavexGpsPython
