#include "ModuleErrors.h"

namespace TavexGpsPython {

namespace {

std::string Replaced(std::string_view iText, std::string_view iOld, std::string_view iNew) {
  std::string text;
  for (std::size_t at = 0;;) {
    const std::size_t found = iOld.empty() ? std::string_view::npos : iText.find(iOld, at);
    text.append(iText.substr(at, found - at));
    if (found == std::string_view::npos) return text;
    text.append(iNew);
    at = found + iOld.size();
  }
}

}  // namespace

ModuleError FaultError(const TavexGps::InputFault& iFault, std::string_view iName,
                       const std::optional<std::string>& iShownName) {
  const auto place = [](std::uint64_t iNumber) {
    return iNumber != 0 ? std::optional<std::size_t>(static_cast<std::size_t>(iNumber)) : std::nullopt;
  };
  if (iFault.File != iName) {
    return ModuleError(Replaced(iFault.Message(), iName, iShownName ? *iShownName : "the document"), iShownName,
                       place(iFault.Line), place(iFault.Column));
  }
  TavexGps::InputFault shown = iFault;
  shown.File = iShownName ? *iShownName : std::string();
  return ModuleError(shown.Message(), iShownName, place(iFault.Line), place(iFault.Column));
}

}  // namespace TavexGpsPython
