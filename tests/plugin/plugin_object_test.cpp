// The plug-in object as a host finds and drives it: the exports, the thickness table and the
// width lookup that loading relies on.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "KELTavexGraphicPropertyExports.h"
#include "PluginUnderTest.h"
#include "StandInHost.h"
#include "ThicknessWidthsGuard.h"

namespace {

// The octets a VPLine element with only iWidth defines: HasLineType always, HasThickness when found.
std::string LineWithWidth(PluginUnderTest& iPlugin, const char* iWidth) {
  // Any count other than one gives a text that no octets print as, so a caller comparing with hex
  // digits fails instead of reading a definition that is not there.
  const auto defined = iPlugin.Load("VPLine", {{"Width", iWidth}});
  return defined.size() == 1 ? Hex(defined[0].Octets) : "nothing defined";
}

TEST(Exports, AreFoundByPlainNameAndDriveTheObject) {
  PluginUnderTest plugin;
  const auto& library = plugin.Library();
  const auto create = library.FindFunction<KELTavexGraphicPropertyNewFunction>("KELTavexGraphicPropertyNew");
  const auto init = library.FindFunction<KELTavexInitThicknessTableFunction>("KELTavexInitThicknessTable");
  const auto marker = library.FindFunction<KELTavexMarkerFunction>("VALTERNE_QORN2_INTERNAL_KELTavexGraphicProperty");
  ASSERT_NE(create, nullptr);
  ASSERT_NE(init, nullptr);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker(), 1);

  KELOsmTavex::Plugin* object = create();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->ResetValues(), S_OK);
  // The caller owns what the export creates. It has to be deleted while the library is still
  // loaded, since the object's code lies there.
  delete object;
}

TEST(Exports, NothingElseOfOursIsVisible) {
  PluginUnderTest plugin;
  // The names starting with _Z are in the Itanium C++ mangling, so they can reveal a leaked symbol
  // only where the compiler mangles that way.
  for (const char* hidden : {"EncodeValue", "DecodeValue", "_Z11EncodeValuePK24KELGraphicPropertyValuesPPhPi",
                             "_ZN23KELTavexGraphicPropertyC1Ev", "FetchGroup"}) {
    EXPECT_EQ(plugin.Library().Find(hidden), nullptr) << hidden;
  }
}

TEST(ThicknessTable, ComesFromTheHostServiceForNumbersUpTo63) {
  PluginUnderTest plugin;
  const auto init = plugin.Library().FindFunction<KELTavexInitThicknessTableFunction>("KELTavexInitThicknessTable");
  std::array<float, 256> table{};
  // An entry the export leaves unwritten stays at -1 and fails the comparisons below, whereas a
  // leftover zero could pass for a width.
  table.fill(-1.0f);
  // The log counts from its own creation. Made after the plug-in object, it leaves out the 64
  // calls of construction and sees just those of init.
  const StandIn::ServiceLog log;
  // The result is the highest number, 63, not the count of 64 calls that numbers 0 to 63 take.
  EXPECT_EQ(init(table.data()), 63);

  const auto calls = log.ThicknessCalls();
  ASSERT_EQ(calls.size(), 64u);
  const auto widths = StandIn::DefaultThicknessWidths();
  for (int n = 0; n < 64; ++n) {
    EXPECT_EQ(calls[static_cast<std::size_t>(n)], std::make_pair(n, 1));
    EXPECT_EQ(table[static_cast<std::size_t>(n)], widths[static_cast<std::size_t>(n)]);
  }
  // The table has an entry for each of the 256 values an octet can take; those past 63 repeat the
  // width of number 0.
  for (std::size_t n = 64; n < table.size(); ++n) EXPECT_EQ(table[n], table[0]) << n;
}

TEST(ThicknessTable, IsReadOnlyAtConstruction) {
  // Here the log must come before the plug-in object, so that it sees the calls made during
  // construction. The load and the save below then have to leave the count at 64.
  const StandIn::ServiceLog log;
  PluginUnderTest plugin;
  EXPECT_EQ(log.ThicknessCalls().size(), 64u);
  LineWithWidth(plugin, "0.5");
  StandIn::Object object;
  object.SetProperty("VPLine", Octets("84 10 05"));
  plugin.Save(object);
  EXPECT_EQ(log.ThicknessCalls().size(), 64u);
}

// Defined is the group in hex. In its second octet, 08 marks a line type and 10 a thickness, and
// the values follow in that order: "84 18 01 03" holds line type 1 and thickness number 3, while
// "84 08 01" has no thickness because the width was refused.
struct WidthCase {
  const char* Width;
  const char* Defined;
  // GoogleTest finds this by argument-dependent lookup and names a failing case by its width text;
  // without it the case would print as raw bytes.
  friend void PrintTo(const WidthCase& iCase, std::ostream* oStream) { *oStream << '"' << iCase.Width << '"'; }
};

class WidthToThicknessDefault : public testing::TestWithParam<WidthCase> {};

// The default widths: 0 hairline, then 0.13 0.18 0.25 0.35 0.5 0.7 1 1.4 2, then 2.5 ... 29.
TEST_P(WidthToThicknessDefault, PicksTheNearestNumber) {
  PluginUnderTest plugin;
  EXPECT_EQ(LineWithWidth(plugin, GetParam().Width), GetParam().Defined) << GetParam().Width;
}

// The search starts at number 1, so "0" and "-5" both land on 0.13, at distances 0.13 and 5.13,
// while "-1000" is 1000.13 away and refused. The last octet is the number in hex: 29, the widest,
// is number 63 and reads 3f.
INSTANTIATE_TEST_SUITE_P(Widths, WidthToThicknessDefault,
                         testing::Values(WidthCase{"0.13", "84 18 01 01"}, WidthCase{"0.25", "84 18 01 03"},
                                         WidthCase{"2", "84 18 01 09"}, WidthCase{"29", "84 18 01 3f"},
                                         WidthCase{" 0.7 ", "84 18 01 06"}, WidthCase{"+1.4", "84 18 01 08"},
                                         WidthCase{"0", "84 18 01 01"},  // number 0 is never chosen
                                         WidthCase{"-5", "84 18 01 01"},
                                         WidthCase{"0.3", "84 18 01 04"},     // 0.05 from 0.35, 0.05000001 from 0.25
                                         WidthCase{"1028.9", "84 18 01 3f"},  // just under 1000 from the widest
                                         WidthCase{"1029", "84 08 01"},       // 1000 from the widest: refused
                                         WidthCase{"-1000", "84 08 01"}, WidthCase{"", "84 08 01"},
                                         WidthCase{"nan", "84 08 01"}, WidthCase{"inf", "84 08 01"},
                                         WidthCase{"-INF", "84 08 01"},
                                         WidthCase{"0.25mm", "84 08 01"},  // no silent prefix parse
                                         WidthCase{"thin", "84 08 01"},
                                         WidthCase{"0,25", "84 08 01"}));  // a decimal comma is not a number here

// The call count shows that an empty text is refused before any reading, which the octets alone
// could not tell. The second load proves that the log does count a reader call.
TEST(WidthToThickness, EmptyTextNeverReachesTheNumberReader) {
  PluginUnderTest plugin;
  const StandIn::ServiceLog log;
  EXPECT_EQ(LineWithWidth(plugin, ""), "84 08 01");
  EXPECT_EQ(log.OmxatofCalls(), 0);
  EXPECT_EQ(LineWithWidth(plugin, "0.5"), "84 18 01 05");
  EXPECT_EQ(log.OmxatofCalls(), 1);
}

TEST(WidthToThickness, TiesAndRepeatedWidthsGoToTheLowerNumber) {
  std::array<float, StandIn::kThicknessNumbers> widths{};
  // The other numbers get widths from 10 upwards, far enough from the values tried below never to
  // be the nearest.
  for (int n = 0; n < StandIn::kThicknessNumbers; ++n)
    widths[static_cast<std::size_t>(n)] = 10.0f + static_cast<float>(n);
  widths[5] = widths[6] = widths[7] = 0.5f;  // a width shared by three numbers
  widths[10] = 1.0f;
  widths[11] = 2.0f;  // 1.5 lies exactly between them
  // The guard has to be in place before the plug-in object is made, because the widths are read
  // once, at construction.
  ThicknessWidthsGuard guard(widths);
  PluginUnderTest plugin;
  EXPECT_EQ(LineWithWidth(plugin, "0.5"), "84 18 01 05");
  // 1.5 is 0.5 from both number 10 and number 11, and the lower wins, 0a in hex. These values are
  // exact as floats, so the tie is a true one. 1.75 is only 0.25 from number 11 and gives 0b.
  EXPECT_EQ(LineWithWidth(plugin, "1.5"), "84 18 01 0a");
  EXPECT_EQ(LineWithWidth(plugin, "1.75"), "84 18 01 0b");
}

// A width that finds no number keeps what the record held before, bit and octet alike.
TEST(WidthToThickness, FailureLeavesTheRecordAlone) {
  PluginUnderTest plugin;
  StandIn::RecordingLoader loader;
  const KELUnicodeString line("VPLine");
  StandIn::Attributes found{{"Width", "0.35"}};
  StandIn::Attributes refused{{"Width", "5000"}};
  // The object is driven step by step so that no reset comes between the two reads. 0.35 sets
  // number 4; 5000 is 4971 from the widest width, beyond the limit of 1000, and must leave that 4
  // standing.
  plugin.Plugin().ResetValues();
  plugin.Plugin().ReadElement(nullptr, line, nullptr, found);
  plugin.Plugin().ReadElement(nullptr, line, nullptr, refused);
  plugin.Plugin().DefineElement(nullptr, line, nullptr, loader);
  ASSERT_EQ(loader.Definitions().size(), 1u);
  EXPECT_EQ(Hex(loader.Definitions()[0].Octets), "84 18 01 04");
}

TEST(ResetValues, ClearsTheRecordButNotTheTable) {
  PluginUnderTest plugin;
  StandIn::Object object;
  object.SetProperty("VPLine", Octets("84 10 05"));
  const std::string before = plugin.Save(object);
  EXPECT_EQ(plugin.Plugin().ResetValues(), S_OK);
  // Saving turns thickness number 5 back into a width through the table, so an equal text shows
  // that the reset left the table as it was.
  EXPECT_EQ(plugin.Save(object), before);
  StandIn::RecordingLoader loader;
  // Saving and loading share one record: the group decoded from VPLine comes out here under
  // VPMesh, though no element was read.
  plugin.Plugin().DefineElement(nullptr, KELUnicodeString("VPMesh"), nullptr, loader);
  ASSERT_EQ(loader.Definitions().size(), 1u);
  EXPECT_EQ(Hex(loader.Definitions()[0].Octets), "84 10 05");  // the last group a save decoded
  plugin.Plugin().ResetValues();
  plugin.Plugin().DefineElement(nullptr, KELUnicodeString("VPMesh"), nullptr, loader);
  // The loader keeps adding definitions, so the one made after the reset is at index 1. With the
  // record cleared, no value is marked and none follows.
  EXPECT_EQ(Hex(loader.Definitions()[1].Octets), "84 00");
}

}  // namespace
