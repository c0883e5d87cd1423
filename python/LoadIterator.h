#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "ModuleSource.h"
#include "ObjectStream.h"
#include "PackedObjects.h"
#include "io/InputFile.h"

namespace TavexGpsPython {

// What tavex_gps.load returns: the objects of a document as load reads it, taken as the script
// iterates. The document is opened when it is made, so that a missing file raises at once.
class LoadIterator {
 public:
  // iChunkSize 0: the tool's default.
  LoadIterator(pybind11::handle iSource, unsigned iJobs, std::size_t iChunkSize);
  LoadIterator(const LoadIterator&) = delete;
  LoadIterator& operator=(const LoadIterator&) = delete;
  ~LoadIterator();

  // The next Object; raises StopIteration at the end, and Error where the document is at fault.
  pybind11::object Next();
  // Stops the reading and lets the document go.
  void Close();

  // Closes every iterator still open, before the interpreter ends: the threads of their readers
  // cannot take the GIL once it is finalizing.
  static void CloseAll();

 private:
  void Release();

  // Declared in the order the document is opened; Close lets them go the other way round.
  std::unique_ptr<ModuleSource> Source;
  std::unique_ptr<TavexGps::InputFile> Input;
  std::unique_ptr<ObjectStream> Stream;
  std::string Batch;
  std::optional<PackedObjectReader> Reader;
  // A thread waits for the stream without the GIL: another must neither take from it nor close it.
  bool Waiting = false;
};

}  // namespace TavexGpsPython
