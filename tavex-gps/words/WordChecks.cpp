/*
 * Checks the texts given for attributes and works out how a spreadsheet may have rewritten them.
 * The fault functions return a message, or an empty string for a text that passes, and
 * AttributeTextFault picks the one for the attribute. For a width it settles only that the text is
 * a finite number; WidthBoundFault tests the size, against a limit such as HostWidthLimit derives
 * from the host's own widths.
 */
#include "words/WordChecks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <span>
#include <system_error>

#include "KELHostServices.h"
#include "KELTavexNames.h"
#include "StandInHost.h"
#include "io/HexDigits.h"
#include "io/Messages.h"
#include "io/WrittenNumber.h"

namespace TavexGps {
namespace {

bool IsDecimalDigit(char iCharacter) { return iCharacter >= '0' && iCharacter <= '9'; }

// "A, B or C", from the module's names iNames[iFirst..iLast].
template <std::size_t N>
std::string NameChoice(const std::array<std::string_view, N>& iNames, std::size_t iFirst, std::size_t iLast) {
  return NameList(std::span(iNames).subspan(iFirst, iLast - iFirst + 1), " or ");
}

// iText in lower case, for the ASCII letters.
std::string LowerCase(std::string_view iText) {
  std::string lower(iText);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// iDigits without its leading zeros, "0" for none but zeros.
std::string_view WithoutLeadingZeros(std::string_view iDigits) {
  const std::size_t first = iDigits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view("0") : iDigits.substr(first);
}

std::string FlagFault(std::string_view iText) {
  if (iText == "true" || iText == "false") return {};
  return Quoted(iText) + " is neither true nor false";
}

std::string ColorFault(std::string_view iText) {
  const bool digits = std::all_of(iText.begin(), iText.end(), [](char c) { return HexDigitValue(c) >= 0; });
  // An empty text passes the digit test above, and it is the sizes that refuse it.
  if (digits && (iText.size() == 2 || iText.size() == 6 || iText.size() == 8)) return {};
  return Quoted(iText) + " is not 2, 6 or 8 hexadecimal digits";
}

std::string LineTypeFault(std::string_view iText) {
  constexpr std::uint8_t kNone = 0;
  if (KELLookUpName<KELLineTypeNameViews, KELFirstLineType, KELLastLineType>(iText, kNone) != kNone) return {};
  return Quoted(iText) + " is no line type: " + NameChoice(KELLineTypeNameViews, KELFirstLineType, KELLastLineType);
}

std::string SymbolFault(std::string_view iText) {
  // Symbols are numbered from 0, so the value for no match is one past the last, not 0 as for line
  // types.
  constexpr std::uint8_t kNone = KELLastSymbol + 1;
  if (KELLookUpName<KELSymbolNameViews, 0, KELLastSymbol>(iText, kNone) != kNone) return {};
  return Quoted(iText) + " is no symbol: " + NameChoice(KELSymbolNameViews, 0, KELLastSymbol);
}

std::string WidthFault(std::string_view iText) {
  double width = 0;
  const auto [end, error] = std::from_chars(iText.data(), iText.data() + iText.size(), width);
  // The number must reach the end of the text, which refuses "0.7mm", and be finite, as from_chars
  // also reads "inf" and "nan".
  if (error == std::errc() && end == iText.data() + iText.size() && std::isfinite(width)) return {};
  return Quoted(iText) + " is not a number of millimetres";
}

}  // namespace

void TakeSpreadsheetText(Attribute iAttribute, std::string& ioText) {
  if (iAttribute == Attribute::Show || iAttribute == Attribute::Pick) {
    if (std::string lower = LowerCase(ioText); lower == "true" || lower == "false") ioText = std::move(lower);
  } else if (iAttribute == Attribute::Width) {
    const std::size_t comma = ioText.find(',');
    // Only a lone comma without any point is taken as decimal: "0,7" becomes "0.7", while
    // "1,234.5" and "1,2,3" stay as they are and WidthFault refuses them.
    if (comma != std::string::npos && ioText.find_first_of(",.", comma + 1) == std::string::npos &&
        ioText.find('.') == std::string::npos)
      ioText[comma] = '.';
  }
}

std::vector<std::string> SpreadsheetNumberForms(std::string_view iText) {
  // Digits, with at most one exponent between digits: what a spreadsheet takes for a number here.
  const std::size_t exponent = iText.find_first_of("eE");
  const std::string_view mantissa = iText.substr(0, exponent);
  const std::string_view power = exponent == std::string_view::npos ? std::string_view() : iText.substr(exponent + 1);
  const auto digits = [](std::string_view iPart) {
    return !iPart.empty() && std::all_of(iPart.begin(), iPart.end(), IsDecimalDigit);
  };
  // Refuses signs, points, a missing part and a second exponent: "1e-5", "e5" and "1e2e3" have no
  // forms.
  if (!digits(mantissa) || (exponent != std::string_view::npos && !digits(power))) return {};
  const std::string_view significant = WithoutLeadingZeros(mantissa);
  if (exponent == std::string_view::npos) {
    // Without an exponent only leading zeros can be lost: "000080" gives "80", and "80" has no
    // other form.
    if (significant == iText) return {};
    return {std::string(significant)};
  }
  // Zero stays zero whatever its exponent, so this comes before the limits on the exponent's size,
  // which would turn "0e1234" away.
  if (significant == "0") return {"0"};
  // The number has significant.size() + shift digits before its point.
  const std::string_view shiftDigits = WithoutLeadingZeros(power);
  // Four digits without leading zeros mean at least 1000, past the length limit below, and three
  // or fewer cannot overflow shift.
  if (shiftDigits.size() > 3) return {};
  std::size_t shift = 0;
  std::from_chars(shiftDigits.data(), shiftDigits.data() + shiftDigits.size(), shift);
  const std::size_t length = significant.size() + shift;
  // Beyond the largest double, a spreadsheet keeps the text as it is.
  if (length > 308) return {};
  std::vector<std::string> forms;
  // Written out in full while a double holds every digit, and in the scientific form.
  if (length <= 15) forms.push_back(std::string(significant) + std::string(shift, '0'));
  std::string scientific(1, significant.front());
  // The index of the last digit that is not 0 serves as the count of digits after the first: for
  // "1200" it is 1, which leaves "2", and for "100" it is 0, which leaves nothing.
  const std::string_view rest = significant.substr(1, significant.find_last_not_of('0'));
  if (!rest.empty()) scientific += "." + std::string(rest);
  scientific += "E+";
  // The exponent has at least two digits: 1e5 has length 6 and gives "1E+05", and 123e45 has
  // length 48 and gives "1.23E+47".
  if (length - 1 < 10) scientific += '0';
  scientific += NumberString(length - 1);
  forms.push_back(std::move(scientific));
  return forms;
}

bool IsSpreadsheetNumberOf(std::string_view iCell, std::string_view iText) {
  const std::string cell = LowerCase(iCell);
  for (const std::string& form : SpreadsheetNumberForms(iText)) {
    // Both sides are in lower case, so "1e+05" in a cell matches the form "1E+05".
    if (LowerCase(form) == cell) return true;
  }
  return false;
}

float HostWidthLimit() {
  constexpr int kMillimetres = 1;
  float largest = 0;
  float below = 0;
  for (int number = 0; number < StandIn::kThicknessNumbers; ++number) {
    const float width = KELGetMMThickness(number, kMillimetres);
    // A repeat of the largest width is skipped, or it would become the one below and make the last
    // step 0. Widths 1.4, 2 and 2 leave 2 and 1.4, and so a limit of 2.3.
    if (!std::isfinite(width) || width == largest) continue;
    if (width > largest) {
      below = largest;
      largest = width;
    } else if (width > below) {
      below = width;
    }
  }
  return largest + (largest - below) / 2;
}

std::string WidthBoundFault(std::string_view iText, float iLimit) {
  double width = 0;
  // The result is not checked: a text that does not parse leaves the width at 0, which is reported
  // as out of bounds.
  std::from_chars(iText.data(), iText.data() + iText.size(), width);
  if (width > 0 && width <= static_cast<double>(iLimit)) return {};
  return "no line width of the host lies near " + std::string(iText) + " mm: a Width is more than 0 and at most " +
         std::string(WrittenNumber(iLimit).View()) + " mm";
}

std::string AttributeTextFault(Attribute iAttribute, std::string_view iText) {
  switch (iAttribute) {
    case Attribute::Show:
    case Attribute::Pick: return FlagFault(iText);
    case Attribute::Color: return ColorFault(iText);
    case Attribute::LineType: return LineTypeFault(iText);
    case Attribute::Width: return WidthFault(iText);
    case Attribute::Symbol: return SymbolFault(iText);
  }
  // A value that matches none of the cases has no fault to report.
  return {};
}

}  // namespace TavexGps
