#include "words/WordChecks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

#include "KELTavexNames.h"
#include "io/HexDigits.h"
#include "io/Messages.h"

namespace TavexGps {
namespace {

// "A, B or C", from the module's names iNames[iFirst..iLast].
template <std::size_t N>
std::string NameChoice(const std::array<std::string_view, N>& iNames, std::size_t iFirst, std::size_t iLast) {
  std::string choice;
  for (std::size_t n = iFirst; n <= iLast; ++n) {
    if (n > iFirst) choice += n == iLast ? " or " : ", ";
    choice += iNames[n];
  }
  return choice;
}

std::string FlagFault(std::string_view iText) {
  if (iText == "true" || iText == "false") return {};
  return Quoted(iText) + " is neither true nor false";
}

std::string ColorFault(std::string_view iText) {
  const bool digits = std::all_of(iText.begin(), iText.end(), [](char c) { return HexDigitValue(c) >= 0; });
  if (digits && (iText.size() == 2 || iText.size() == 6 || iText.size() == 8)) return {};
  return Quoted(iText) + " is not 2, 6 or 8 hexadecimal digits";
}

std::string LineTypeFault(std::string_view iText) {
  constexpr std::uint8_t kNone = 0;
  if (KELLookUpName<KELLineTypeNameViews, KELFirstLineType, KELLastLineType>(iText, kNone) != kNone) return {};
  return Quoted(iText) + " is no line type: " + NameChoice(KELLineTypeNameViews, KELFirstLineType, KELLastLineType);
}

std::string SymbolFault(std::string_view iText) {
  constexpr std::uint8_t kNone = KELLastSymbol + 1;
  if (KELLookUpName<KELSymbolNameViews, 0, KELLastSymbol>(iText, kNone) != kNone) return {};
  return Quoted(iText) + " is no symbol: " + NameChoice(KELSymbolNameViews, 0, KELLastSymbol);
}

std::string WidthFault(std::string_view iText) {
  double width = 0;
  const auto [end, error] = std::from_chars(iText.data(), iText.data() + iText.size(), width);
  if (error == std::errc() && end == iText.data() + iText.size() && std::isfinite(width)) return {};
  return Quoted(iText) + " is not a number of millimetres";
}

}  // namespace

std::string WordTextFault(Word iWord, std::string_view iText) {
  switch (iWord) {
    case Word::Show:
    case Word::Pick: return FlagFault(iText);
    case Word::Color: return ColorFault(iText);
    case Word::LineType: return LineTypeFault(iText);
    case Word::Width: return WidthFault(iText);
    case Word::Symbol: return SymbolFault(iText);
  }
  return {};
}

}  // namespace TavexGps
