#include "ModuleErrors.h"

#include <charconv>

namespace TavexGpsPython {

namespace {

// Reads "NUMBER:" at ioText's start, taking it off; none when ioText does not start so.
std::optional<std::size_t> TakeNumber(std::string_view& ioText) {
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(ioText.data(), ioText.data() + ioText.size(), number);
  if (error != std::errc() || end == ioText.data() || end == ioText.data() + ioText.size() || *end != ':') return {};
  ioText.remove_prefix(static_cast<std::size_t>(end - ioText.data()) + 1);
  return number;
}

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

ModuleError InputError(std::string_view iMessage, std::string_view iName,
                       const std::optional<std::string>& iShownName) {
  std::string_view rest = iMessage;
  if (rest.substr(0, iName.size()) == iName && rest.substr(iName.size(), 1) == ":") {
    rest.remove_prefix(iName.size() + 1);
    std::string_view position = rest;
    const std::optional<std::size_t> line = TakeNumber(position);
    std::optional<std::size_t> column;
    if (line) column = TakeNumber(position);
    const std::string text = iShownName ? *iShownName + ":" + std::string(rest) : std::string(rest);
    if (line && !position.empty() && position.front() == ' ') return ModuleError(text, iShownName, line, column);
    return ModuleError(text, iShownName);
  }
  return ModuleError(Replaced(iMessage, iName, iShownName ? *iShownName : "the document"), iShownName);
}

}  // namespace TavexGpsPython
