#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include "DocumentOutput.h"

namespace TavexGpsPython {

// The differences of diff as the script iterates them: (change, Object), read one line at a time
// from the JSON Lines that the comparison printed into a scratch file.
class DiffIterator {
 public:
  explicit DiffIterator(std::unique_ptr<ScratchFile> iLines) : Lines(std::move(iLines)) { Lines->Rewind(); }

  pybind11::tuple Next();

 private:
  std::unique_ptr<ScratchFile> Lines;
};

// tavex_gps.diff: the comparison of the two documents, made whole before the first difference is given.
pybind11::object Diff(pybind11::handle iOld, pybind11::handle iNew);

}  // namespace TavexGpsPython
