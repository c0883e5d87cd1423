// The width lookup that loading uses, against the straightforward one that takes each thickness
// number in turn: the same number, or the same refusal, for every width text the other tests
// know and for a dense sweep of values, on the host's default widths and on tables made to hold
// ties, repeated widths and entries that are no number.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "KELHostServices.h"
#include "PluginUnderTest.h"
#include "SeededDraw.h"
#include "StandInHost.h"
#include "ThicknessWidthsGuard.h"

namespace {

using Widths = std::array<float, StandIn::kThicknessNumbers>;

// Each number from 1 to 63 in turn, a strictly nearer one replacing the best, nothing nearer
// than 1000 mm refused.
std::optional<int> StraightforwardThickness(const Widths& iWidths, const std::string& iText) {
  if (iText.empty()) return std::nullopt;
  const float width = static_cast<float>(omxatof(iText.c_str()));
  float best = 1000.0f;
  std::optional<int> found;
  for (int n = 1; n < StandIn::kThicknessNumbers; ++n) {
    const float distance = std::fabs(width - iWidths[static_cast<std::size_t>(n)]);
    if (distance < best) {
      best = distance;
      found = n;
    }
  }
  return found;
}

// What the plug-in's VPLine element defines with only iText as its width.
std::string DefinedFor(std::optional<int> iThickness) {
  if (!iThickness) return "84 08 01";
  static constexpr char kHex[] = "0123456789abcdef";
  return std::string("84 18 01 ") + kHex[*iThickness >> 4] + kHex[*iThickness & 15];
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

// Every text the width tests use, and the values at, between and just beside each table entry.
std::vector<std::string> KnownAndBoundaryTexts(const Widths& iWidths) {
  std::vector<std::string> texts = SavedWidthTexts();
  for (const char* text : {"0.13", "0.25", "2", "29", " 0.7 ", "+1.4", "0", "-5", "0.3", "1028.9", "1029", "-1000", "",
                           "nan", "inf", "-INF", "0.25mm", "thin", "0,25", "0.5", "1.5", "1.75", "0.35", "5000", "-1e308"}) {
    texts.push_back(text);
  }
  for (std::size_t n = 0; n < iWidths.size(); ++n) {
    const float width = iWidths[n];
    for (const float value : {width, std::nextafter(width, -INFINITY), std::nextafter(width, INFINITY),
                              width + 1000.0f, width - 1000.0f, std::nextafter(width + 1000.0f, 0.0f)}) {
      texts.push_back(TextOf(value));
    }
    if (n + 1 < iWidths.size()) {
      const float middle = (width + iWidths[n + 1]) / 2.0f;
      for (const float value : {middle, std::nextafter(middle, -INFINITY), std::nextafter(middle, INFINITY)}) {
        texts.push_back(TextOf(value));
      }
    }
  }
  return texts;
}

// Every thousandth of a millimetre over the widths in use, then every twentieth out to beyond
// the 1000 mm at which a width is refused.
std::vector<std::string> SweepTexts() {
  std::vector<std::string> texts;
  for (int step = -500; step <= 31000; ++step) texts.push_back(TextOf(static_cast<float>(step) / 1000.0f));
  for (int step = -22000; step <= 22000; ++step) texts.push_back(TextOf(static_cast<float>(step) / 20.0f));
  return texts;
}

void ExpectSameAsStraightforward(const Widths& iWidths, const std::vector<std::string>& iTexts) {
  const ThicknessWidthsGuard guard(iWidths);
  PluginUnderTest plugin;
  int differences = 0;
  for (const std::string& text : iTexts) {
    const auto defined = plugin.Load("VPLine", {{"Width", text}});
    ASSERT_EQ(defined.size(), 1u) << text;
    const std::string expected = DefinedFor(StraightforwardThickness(iWidths, text));
    if (Hex(defined[0].Octets) != expected && ++differences <= 10) {
      ADD_FAILURE() << "width \"" << text << "\": " << Hex(defined[0].Octets) << ", expected " << expected;
    }
  }
  EXPECT_EQ(differences, 0);
}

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

TEST(WidthLookup, TheDefaultWidthsGiveWhatTakingEachNumberInTurnGives) {
  const Widths widths = StandIn::DefaultThicknessWidths();
  ExpectSameAsStraightforward(widths, KnownAndBoundaryTexts(widths));
  ExpectSameAsStraightforward(widths, SweepTexts());
}

TEST(WidthLookup, TiesAndRepeatedWidthsGiveWhatTakingEachNumberInTurnGives) {
  const Widths widths = TiesAndRepeats();
  ExpectSameAsStraightforward(widths, KnownAndBoundaryTexts(widths));
}

TEST(WidthLookup, WidthsThatAreNoNumberGiveWhatTakingEachNumberInTurnGives) {
  const Widths widths = Unusual();
  ExpectSameAsStraightforward(widths, KnownAndBoundaryTexts(widths));
  ExpectSameAsStraightforward(widths, SweepTexts());
}

}  // namespace
