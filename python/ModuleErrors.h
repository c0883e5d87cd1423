#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "io/InputFault.h"

namespace TavexGpsPython {

// What the module raises as tavex_gps.Error: the tool's message without "tavex-gps: ", and where
// it points, each part missing where the message names none.
struct ModuleError : std::runtime_error {
  ModuleError(const std::string& iMessage, std::optional<std::string> iFile = {}, std::optional<std::size_t> iLine = {},
              std::optional<std::size_t> iColumn = {})
      : std::runtime_error(iMessage), File(std::move(iFile)), Line(iLine), Column(iColumn) {}

  std::optional<std::string> File;
  std::optional<std::size_t> Line;
  std::optional<std::size_t> Column;
};

// The error of a fault of the tool's about an input that it names iName (ModuleSource::ShownName,
// which the module gives the tool's runs for their messages), its line and column as the fault
// has them. iShownName is the error's file, none for an input without a name of its own (bytes),
// whose fault then names no file in its text either. A fault that names no file of its own (a
// read that failed, whose text names the input as iName) is raised with its text as it is.
ModuleError FaultError(const TavexGps::InputFault& iFault, std::string_view iName,
                       const std::optional<std::string>& iShownName);

}  // namespace TavexGpsPython
