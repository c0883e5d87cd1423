#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "ModuleSource.h"
#include "commands/ObjectStream.h"
#include "io/InputFile.h"
#include "listing/PackedObjects.h"

namespace TavexGpsPython {

// What tavex_gps.load returns: the objects of a document as load reads it, taken as the script
// iterates. The document is opened when it is made, so that a missing file raises at once.
//
// Its threads end before the interpreter does (EndAll, at exit): a thread that takes the GIL
// once the interpreter is finalizing is ended by an unwinding that aborts the process where it
// passes a destructor. From then on, loads read nothing and let nothing go, and a load that
// daemon threads wait for or let go of at that moment ends first. After fork() a load of the
// parent's, whose threads the child does not have, raises Error in the child and is never let go.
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

  // Ends the threads of every load, at the interpreter's exit.
  static void EndAll();

 private:
  // What a load has open, in the order the document is opened; they are let go the other way
  // round.
  struct OpenParts {
    std::unique_ptr<ModuleSource> Source;
    std::unique_ptr<TavexGps::InputFile> Input;
    std::unique_ptr<TavexGps::ObjectStream> Stream;
  };

  bool OpenedBeforeFork() const;
  void Release();
  // Stops the threads of iParts and closes its files, without the GIL.
  static void StopAndClose(OpenParts& ioParts);

  OpenParts Parts;
  std::string Batch;
  std::optional<TavexGps::PackedObjectReader> Reader;
  // A thread waits for the stream without the GIL: another must neither take from it nor close it.
  bool Waiting = false;
  // How many forks the process had made when the load was opened.
  unsigned ForksBefore = 0;
};

// What tavex_gps.load returns, the module's type Objects (iterable, close, a context manager)
// around a LoadIterator of iSource; iChunkSize 0: the tool's default. A type of the C API, whose
// __next__ costs the script's thread no more than making the Object.
pybind11::object LoadObjects(pybind11::handle iSource, unsigned iJobs, std::size_t iChunkSize);

// Defines tavex_gps._native.Objects in iModule.
void BindObjects(pybind11::module_& iModule);

}  // namespace TavexGpsPython
