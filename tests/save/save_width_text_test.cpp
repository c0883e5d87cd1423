// The width texts that the save path writes, byte for byte, for every thickness number of three
// host tables, against a text kept beside this test. Every build of the plug-in (the Linux library,
// the Windows DLL under wine) passes against the same file, so a saved block does not depend on
// the platform that wrote it.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "SaveSamples.h"
#include "StandInHost.h"
#include "ThicknessWidthsGuard.h"

namespace {

using Widths = std::array<float, StandIn::kThicknessNumbers>;

constexpr const char* kExpectedFile = TAVEX_SAVED_WIDTHS;
constexpr const char* kActualFile = "saved_widths.actual.txt";

// Floats made from bit patterns, the same on every platform: one a number, iStep apart from iFirst.
Widths WidthsFromBits(std::uint32_t iFirst, std::uint32_t iStep) {
  Widths widths{};
  for (std::uint32_t n = 0; n < widths.size(); ++n) widths[n] = std::bit_cast<float>(iFirst + n * iStep);
  return widths;
}

// Widths a drawing uses, 0.01 to 100 mm, with the digits of floats that are not round numbers.
Widths DrawingWidths() { return WidthsFromBits(0x3C23D70Au, 0x001AFC16u); }

// One width from each stretch of the float range, from the smallest subnormal to beyond 1e37.
Widths RangeWidths() { return WidthsFromBits(0x00000001u, 0x01FBC3A7u); }

// "<table> <number>: <line>" for each thickness number: the element line that saving a line of
// that number writes between the wrapper's lines, with a plug-in made while the host had iWidths.
std::string SavedWidthLines(std::string_view iTable, const Widths& iWidths) {
  std::optional<PluginUnderTest> plugin;
  {
    ThicknessWidthsGuard guard(iWidths);
    plugin.emplace();
  }
  constexpr std::string_view kWrapperEnd = "</Plugin>\n";
  std::string lines;
  for (int number = 0; number < StandIn::kThicknessNumbers; ++number) {
    StandIn::Object object;
    object.SetProperty("VPLine", {0x84, 0x10, static_cast<std::uint8_t>(number)});
    const std::string saved = plugin->Save(object);
    const std::string_view text(saved);
    if (!text.starts_with(kWrapperStart) || !text.ends_with(kWrapperEnd)) {
      ADD_FAILURE() << "thickness number " << number << " saved no block of one element:\n" << saved;
      continue;
    }
    lines.append(iTable).append(" ").append(std::to_string(number)).append(":");
    lines.append(text.substr(kWrapperStart.size(), text.size() - kWrapperStart.size() - kWrapperEnd.size()));
  }
  return lines;
}

std::string FileText(const char* iPath) {
  std::ifstream file(iPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(SavedWidthText, IsTheKeptTextForEveryNumberOfEachTable) {
  const std::string expected = FileText(kExpectedFile);
  ASSERT_FALSE(expected.empty()) << "cannot read " << kExpectedFile;
  const std::string actual = SavedWidthLines("default", StandIn::DefaultThicknessWidths()) +
                             SavedWidthLines("drawing", DrawingWidths()) + SavedWidthLines("range", RangeWidths());
  if (actual != expected) std::ofstream(kActualFile, std::ios::binary) << actual;
  EXPECT_EQ(actual, expected) << "what was written is in " << kActualFile << " in the working directory";
}

}  // namespace
