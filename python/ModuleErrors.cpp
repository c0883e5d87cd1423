#include "ModuleErrors.h"

namespace TavexGpsPython {

ModuleError FaultError(const TavexGps::InputFault& iFault, std::string_view iName,
                       const std::optional<std::string>& iShownName) {
  const auto place = [](std::uint64_t iNumber) {
    // Zero means no position: 0 gives an absent value, 12 gives 12.
    return iNumber != 0 ? std::optional<std::size_t>(static_cast<std::size_t>(iNumber)) : std::nullopt;
  };
  TavexGps::InputFault shown = iFault;
  if (iFault.File == iName) shown.File = iShownName ? *iShownName : std::string();
  return ModuleError(shown.Message(), iShownName, place(iFault.Line), place(iFault.Column));
}

}  // namespace TavexGpsPython
