#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include "DocumentOutput.h"

namespace TavexGpsPython {

// The differences of diff as the script iterates them: (change, Object), read a block at a time
// from the packed differences (listing/PackedObjects.h) that the comparison wrote into a scratch
// file, each object as load's objects are made.
class DiffIterator {
 public:
  explicit DiffIterator(std::unique_ptr<ScratchFile> iDifferences) : Differences(std::move(iDifferences)) {
    Differences->Rewind();
  }

  pybind11::tuple Next();

 private:
  std::unique_ptr<ScratchFile> Differences;
  // What was read of the file and not yet given, from At on.
  std::string Block;
  std::size_t At = 0;
};

// tavex_gps.diff: the comparison of the two documents, made whole before the first difference is given.
pybind11::object Diff(pybind11::handle iOld, pybind11::handle iNew);

}  // namespace TavexGpsPython
