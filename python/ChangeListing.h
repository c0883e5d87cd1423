#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <span>
#include <string>

#include "ItemLines.h"
#include "ModuleErrors.h"
#include "io/ByteSource.h"
#include "listing/ListingReader.h"

namespace TavexGpsPython {

// The objects a script gives save or apply (Objects, or (id, groups) pairs), taken one at a time
// from their iterable as the tool's listing reader asks for more, and written as the property
// listing that load prints for them, so that the reader checks them as the tool checks a listing.
// Read with the GIL held.
class ChangeListing final : public TavexGps::ByteSource {
 public:
  explicit ChangeListing(pybind11::handle iObjects) : Objects(pybind11::iter(iObjects)) {}

  std::size_t Read(std::span<char> oBuffer) override;

  // The error of what the reader found wrong, named by the object's place in the iterable.
  ModuleError Error(const TavexGps::ListingReader& iReader) const;
  // The place in the iterable of the object that line iLine of the listing belongs to.
  std::size_t ObjectAt(std::size_t iLine) const { return ObjectLines.ItemAt(iLine); }

 private:
  void ListNext();

  pybind11::iterator Objects;
  std::string Text;
  std::size_t TextAt = 0;
  std::size_t Lines = 0;
  ItemLines ObjectLines;
};

}  // namespace TavexGpsPython
