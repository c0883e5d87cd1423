/*
 * Provides number parsing, line widths and the fatal exit, with all changeable data in the one
 * ServiceState of the process. omxatof and KELGetMMThickness record their calls there, and the
 * StandIn functions replace or restore the widths and read or clear that record. Clearing the
 * record leaves the widths as they are.
 */
#include "KELHostServices.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "ServiceState.h"
#include "StandInHost.h"

namespace {

// Technical pen widths first, then wider lines in steps of half a millimetre. Number 0 is the
// hairline, which the host draws one pixel wide.
constexpr std::array<float, StandIn::kThicknessNumbers> kDefaultWidths = [] {
  std::array<float, StandIn::kThicknessNumbers> widths{0.0f, 0.13f, 0.18f, 0.25f, 0.35f, 0.5f, 0.7f, 1.0f, 1.4f, 2.0f};
  // Number 10 gives 2.0 + 0.5 * 1 = 2.5 and number 11 gives 3.0, going on from the 2.0 of number
  // 9.
  for (int n = 10; n < StandIn::kThicknessNumbers; ++n) widths[static_cast<std::size_t>(n)] = 2.0f + 0.5f * static_cast<float>(n - 9);
  return widths;
}();

StandIn::ServiceState& State() { return StandIn::ProcessServiceState(); }

bool IsBlank(char iCharacter) { return iCharacter == ' ' || iCharacter == '\t' || iCharacter == '\n' || iCharacter == '\r'; }

}  // namespace

namespace StandIn {

std::array<float, kThicknessNumbers> DefaultThicknessWidths() { return kDefaultWidths; }

void SetThicknessWidths(std::span<const float, kThicknessNumbers> iWidths) {
  std::copy(iWidths.begin(), iWidths.end(), State().Widths.begin());
}

void RestoreThicknessWidths() { State().Widths = kDefaultWidths; }

std::vector<std::pair<int, int>> ThicknessCalls() { return State().ThicknessCalls; }

int OmxatofCalls() { return State().OmxatofCalls; }

void ClearServiceLog() {
  State().ThicknessCalls.clear();
  State().OmxatofCalls = 0;
}

}  // namespace StandIn

// The call is counted before the null test, so a null text counts too. NaN stands for whatever
// cannot be read.
double omxatof(const char* iText) {
  ++State().OmxatofCalls;
  constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();
  if (iText == nullptr) return kNoNumber;
  std::string_view text(iText);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // from_chars takes no plus sign, which a number text may carry.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: " +2 " gives 2, but "1.5 mm" stops at the inner blank and
  // gives NaN, as do an empty text and "+-2".
  if (error != std::errc() || end != text.data() + text.size()) return kNoNumber;
  return value;
}

float KELGetMMThickness(int iNumber, int iUnit) {
  // Recorded before the range check, so refused calls show up in the record as well.
  State().ThicknessCalls.emplace_back(iNumber, iUnit);
  if (iUnit != 1 || iNumber < 0 || iNumber >= StandIn::kThicknessNumbers) return std::numeric_limits<float>::quiet_NaN();
  return State().Widths[static_cast<std::size_t>(iNumber)];
}

// Does not return, so callers need no path after it. The three unnamed texts are ignored.
void KELFatalError(const char* iMessage, const char*, const char*, const char*, const char* iSourceFile, int iLine) {
  std::fprintf(stderr, "%s:%d: %s\n", iSourceFile != nullptr ? iSourceFile : "?", iLine,
               iMessage != nullptr ? iMessage : "AssertionFailed:");
  std::fflush(stderr);
  std::abort();
}
