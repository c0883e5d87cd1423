// The width lookup that loading uses, against the straightforward one that takes each thickness
// number in turn: the same number, or the same refusal, for every width text the other tests
// know, for the values at, between and just beside the table's widths, and for a dense sweep, on
// the host's default widths and on tables made to hold repeated widths, entries that are no
// number, and distances that are equal only once rounded.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KELHostServices.h"
#include "PluginUnderTest.h"
#include "RecordingLoader.h"
#include "SeededDraw.h"
#include "StandInAttributes.h"
#include "StandInHost.h"
#include "ThicknessWidthsGuard.h"

namespace {

using Widths = std::array<float, StandIn::kThicknessNumbers>;

// Each number from 1 to 63 in turn, a strictly nearer one replacing the best, nothing nearer
// than 1000 mm refused.
std::optional<std::uint8_t> StraightforwardThickness(const Widths& iWidths, const std::string& iText) {
  if (iText.empty()) return std::nullopt;
  const float width = static_cast<float>(omxatof(iText.c_str()));
  float best = 1000.0f;
  std::optional<std::uint8_t> found;
  for (int n = 1; n < StandIn::kThicknessNumbers; ++n) {
    const float distance = std::fabs(width - iWidths[static_cast<std::size_t>(n)]);
    if (distance < best) {
      best = distance;
      found = static_cast<std::uint8_t>(n);
    }
  }
  return found;
}

// What the plug-in's VPLine element defines with only a width: the thickness when it was found.
std::vector<std::uint8_t> DefinedFor(std::optional<std::uint8_t> iThickness) {
  if (!iThickness) return {0x84, 0x08, 0x01};
  return {0x84, 0x18, 0x01, *iThickness};
}

std::string TextOf(float iValue) {
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), iValue);
  return std::string(text.data(), result.ptr);
}

// The width texts of the save tests' table of written widths.
std::vector<std::string> SavedWidthTexts() {
  std::ifstream file(TAVEX_SAVED_WIDTHS);
  std::vector<std::string> texts;
  std::string line;
  while (std::getline(file, line)) {
    const std::size_t start = line.find("Width=\"");
    if (start == std::string::npos) continue;
    const std::size_t end = line.find('"', start + 7);
    texts.push_back(line.substr(start + 7, end - start - 7));
  }
  return texts;
}

// Every text the other tests and the examples give as a width, and the values at, beside and
// 1000 mm from each width of iWidths, and halfway between any two of them.
std::vector<std::string> KnownAndBoundaryTexts(const Widths& iWidths) {
  std::vector<std::string> texts = SavedWidthTexts();
  for (const char* text :
       {"0.13",     "0.25",  "2",     "29",    " 0.7 ",  "+1.4",    "0",      "-5",   "0.3",  "1028.9",
        "1029",     "-1000", "",      "nan",   "inf",    "-INF",    "0.25mm", "thin", "0,25", "0.5",
        "1.5",      "1.75",  "0.35",  "5000",  "-1e308", "+0.25",   "-970",   "0,35", "0.1",  "0.2",
        "0.250000", "0.36",  "12.75", "1e999", "2,5",    "2.5E-01", "?",      "far",  "wide"}) {
    texts.push_back(text);
  }
  for (std::size_t n = 0; n < iWidths.size(); ++n) {
    const float width = iWidths[n];
    for (const float value :
         {width, std::nextafter(width, -INFINITY), std::nextafter(width, INFINITY), width + 1000.0f, width - 1000.0f,
          std::nextafter(width + 1000.0f, 0.0f), std::nextafter(width - 1000.0f, 0.0f)}) {
      texts.push_back(TextOf(value));
    }
    for (std::size_t other = n + 1; other < iWidths.size(); ++other) {
      const float middle = width / 2.0f + iWidths[other] / 2.0f;
      for (const float value : {middle, std::nextafter(middle, -INFINITY), std::nextafter(middle, INFINITY)}) {
        texts.push_back(TextOf(value));
      }
    }
  }
  return texts;
}

// The straightforward lookup's answer against what the plug-in defines for the same text, one
// element at a time, on one plug-in object made for the widths.
class LookupComparison {
 public:
  explicit LookupComparison(const Widths& iWidths) : WidthsInUse(iWidths), Guard(iWidths) {}

  void Check(const std::string& iText) {
    Attributes.Clear();
    Attributes.Add("Width", iText);
    Loader.Clear();
    KELOsmTavex::Plugin& plugin = Plugin.Plugin();
    const bool loaded = plugin.ResetValues() == S_OK &&
                        plugin.ReadElement(nullptr, Line, nullptr, Attributes) == S_OK &&
                        plugin.DefineElement(nullptr, Line, nullptr, Loader) == S_OK;
    const std::vector<std::uint8_t> expected = DefinedFor(StraightforwardThickness(WidthsInUse, iText));
    const auto& defined = Loader.Definitions();
    if ((!loaded || defined.size() != 1 || defined[0].Octets != expected) && ++Differences <= 10) {
      ADD_FAILURE() << "width \"" << iText << "\": "
                    << (defined.size() == 1 ? Hex(defined[0].Octets) : std::to_string(defined.size()) + " definitions")
                    << ", expected " << Hex(expected);
    }
  }

  int DifferencesFound() const { return Differences; }

 private:
  const Widths WidthsInUse;
  const ThicknessWidthsGuard Guard;
  PluginUnderTest Plugin;
  const KELUnicodeString Line{"VPLine"};
  StandIn::Attributes Attributes;
  StandIn::RecordingLoader Loader;
  int Differences = 0;
};

Widths TiesAndRepeats() {
  Widths widths{};
  for (std::size_t n = 0; n < widths.size(); ++n) widths[n] = 10.0f + static_cast<float>(n);
  widths[5] = widths[6] = widths[7] = 0.5f;
  widths[10] = 1.0f;
  widths[11] = 2.0f;
  widths[62] = widths[63] = -3.0f;
  return widths;
}

// Entries that are no number, infinite or negative, among drawn widths that repeat often.
Widths Unusual() {
  SeededDraw draw(19);
  Widths widths{};
  for (float& width : widths) width = static_cast<float>(draw.Next(40)) / 8.0f;
  widths[3] = std::numeric_limits<float>::quiet_NaN();
  widths[17] = std::numeric_limits<float>::infinity();
  widths[30] = -std::numeric_limits<float>::infinity();
  widths[41] = -2.5f;
  widths[59] = widths[63] = std::numeric_limits<float>::quiet_NaN();
  return widths;
}

// Widths so far apart in size that subtracting them rounds: seen from 100, every width of the
// cluster at 0 is 100 away once rounded, as is 200, and numbers are dealt out so that the lowest
// of those at one distance lies anywhere among them. Widths of both signs beside 0 and a width
// that no float can move by 1000 mm test the refusal where it rounds.
Widths RoundingTies() {
  std::vector<float> values;
  for (int k = -6; k <= 6; ++k) values.push_back(static_cast<float>(k) * 0x1p-22f);
  float above = 200.0f;
  for (int k = 0; k < 4; ++k, above = std::nextafter(above, INFINITY)) values.push_back(above);
  for (const float value : {-0.0f, 0x1p-149f, -0x1p-149f, 1e-6f, -1e-6f, 1e-5f, -1e-5f, 999.99994f, 1000.0f,
                            1000.00006f, 3e7f, std::nextafter(3e7f, INFINITY), 6e7f, 1e30f, -1e30f}) {
    values.push_back(value);
  }
  SeededDraw draw(1900);
  Widths widths{};
  for (float& width : widths) width = values[draw.Next(static_cast<std::uint32_t>(values.size()))];
  return widths;
}

struct LookupCase {
  const char* Table;
  Widths (*MakeWidths)();
  bool DenseSweep;
};

// The dense sweep, every thousandth of a millimetre out to beyond the 1000 mm at which a width is
// refused, runs on the tables whose widths lie in that range.
constexpr LookupCase kCases[] = {
    {"the host's default widths", StandIn::DefaultThicknessWidths, true},
    {"ties and repeated widths", TiesAndRepeats, false},
    {"widths that are no number or infinite", Unusual, true},
    {"distances equal only once rounded", RoundingTies, false},
};

TEST(WidthLookup, GivesWhatTakingEachNumberInTurnGives) {
  for (const LookupCase& lookupCase : kCases) {
    SCOPED_TRACE(lookupCase.Table);
    const Widths widths = lookupCase.MakeWidths();
    LookupComparison comparison(widths);
    for (const std::string& text : KnownAndBoundaryTexts(widths)) comparison.Check(text);
    if (lookupCase.DenseSweep) {
      for (int step = -5000; step <= 1100000; ++step) comparison.Check(TextOf(static_cast<float>(step) / 1000.0f));
    }
    EXPECT_EQ(comparison.DifferencesFound(), 0);
  }
}

}  // namespace
