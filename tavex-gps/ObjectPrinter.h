#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "Commands.h"
#include "OutputBuffer.h"

namespace TavexGps {

// How load prints the objects it finds: as listing lines, or as JSON Lines.
class ObjectPrinter {
 public:
  virtual ~ObjectPrinter() = default;
  // Starts an object; false when the id is printed otherwise than as iId, because the form
  // cannot carry some of its characters.
  virtual bool StartObject(std::string_view iId) = 0;
  virtual void PrintGroup(std::string_view iName, std::span<const std::uint8_t> iOctets) = 0;
  // Ends the object started last, also when the input broke off inside it; nothing when none is open.
  virtual void EndObject() = 0;
};

std::unique_ptr<ObjectPrinter> MakeObjectPrinter(OutputFormat iFormat, OutputBuffer& ioOutput);

}  // namespace TavexGps
