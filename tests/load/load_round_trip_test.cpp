// Saving an object and loading what was written gives back every property group that the format
// carries, octet for octet; the table at the end pins what it does not carry.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KELTavexGPS.h"
#include "PluginUnderTest.h"
#include "RoundTrip.h"
#include "StandInHost.h"

namespace {

using Record = KELGraphicPropertyValues;

struct Color {
  std::uint8_t Red, Green, Blue;
};
// The four mixed rows differ in all three channels, so a swapped channel shows, and 0x0a, 0x0b,
// 0x0c and 0x09 have a leading zero digit that a text form could drop.
constexpr Color kColors[] = {{0x00, 0x00, 0x00}, {0xff, 0xff, 0xff}, {0x0a, 0x0b, 0x0c},
                             {0x12, 0x34, 0x56}, {0x80, 0x7f, 0x01}, {0xfe, 0x10, 0x09}};
constexpr std::uint8_t kAlphas[] = {0x00, 0x0f, 0x80, 0xff};
constexpr std::uint8_t kColorMasks[] = {0x00, Record::HasColor, Record::HasAlpha, Record::HasColor | Record::HasAlpha};

template <class TEncoder>
std::string Encoded(const Record& iRecord, TEncoder iEncode) {
  std::uint8_t* octets = nullptr;
  std::int32_t length = 0;
  iEncode(&iRecord, &octets, &length);
  // The encoder hands over an array that the caller frees; owned deletes it on return, after Hex
  // has read the vector's copy.
  const std::unique_ptr<std::uint8_t[]> owned(octets);
  return Hex(std::vector<std::uint8_t>(octets, octets + length));
}

// All fields are filled whatever iMask says, but only those whose bit is set reach the octets.
// With HasAlpha alone and alpha 0x80 the colour is left out and the result is 84 02 80.
Record Element(std::uint8_t iMask, const Color& iColor = {}, std::uint8_t iAlpha = 0) {
  Record record;
  record.Mask = iMask;
  record.Red = iColor.Red;
  record.Green = iColor.Green;
  record.Blue = iColor.Blue;
  record.Alpha = iAlpha;
  return record;
}

// The group must come back exactly as it was stored.
void ExpectCarried(PluginUnderTest& iPlugin, const char* iGroup, const Record& iRecord) {
  const GroupList stored = {{iGroup, Encoded(iRecord, EncodeValue)}};
  EXPECT_EQ(SaveAndLoad(iPlugin, stored), Listed(stored));
}

TEST(SaveAndLoad, CarriesTheShownAndPickableStatesThatAreGiven) {
  PluginUnderTest plugin;
  for (int flags = 0; flags < 256; ++flags) {
    Record record;
    record.GlobalFlags = static_cast<std::uint8_t>(flags);
    // Both get a nonzero value because loading drops them: loaded keeps its defaults, so an octet
    // that slipped through would show.
    record.GlobalOptional = 0x5a;
    record.GlobalTrailing = 0x01;
    // A state is written only when it is given, and the element only for a hidden or unpickable object.
    const bool showGiven = (record.GlobalFlags & Record::ShowSet) != 0;
    const bool pickGiven = (record.GlobalFlags & Record::PickSet) != 0;
    Record loaded;
    // Loading normalises the flags: 0x11, hidden through the 0x10 bit, comes back as 0x09, and
    // 0x2b gives 0x09 | 0x22 = 0x2b. A state whose set bit is missing adds nothing, so 0x08 comes
    // back as 0x00.
    loaded.GlobalFlags = static_cast<std::uint8_t>((showGiven ? (record.IsShown() ? 0x01 : 0x09) : 0) |
                                                   (pickGiven ? (record.IsPickable() ? 0x02 : 0x22) : 0));
    // This asks for the state itself, not whether it was given: 0x08 is hidden without ShowSet and
    // still yields an element, read back as 84 00 00, while 0x03 is shown and pickable and yields
    // none.
    const bool written = !record.IsShown() || !record.IsPickable();
    SCOPED_TRACE(flags);
    EXPECT_EQ(SaveAndLoad(plugin, {{"VPGlobal", Encoded(record, EncodeGlobal)}}),
              written ? "VPGlobal: " + Encoded(loaded, EncodeGlobal) : "nothing");
  }
}

TEST(SaveAndLoad, CarriesMeshColorAndAlpha) {
  PluginUnderTest plugin;
  for (const std::uint8_t mask : kColorMasks) {
    if (mask == 0) continue;
    for (const Color& color : kColors) {
      for (const std::uint8_t alpha : kAlphas) ExpectCarried(plugin, "VPMesh", Element(mask, color, alpha));
    }
  }
}

// The ranges end where numbers stop being carried: line types 0 and 8 come back as 1, and so do
// thicknesses 0 and 64. Getting each thickness back also needs the host's default widths to
// differ, since equal widths give the lowest number.
TEST(SaveAndLoad, CarriesEveryNamedLineTypeWithEveryThicknessFrom1To63) {
  PluginUnderTest plugin;
  for (const char* group : {"VPEdge", "VPLine"}) {
    for (std::uint8_t lineType = 1; lineType <= 7; ++lineType) {
      for (std::uint8_t thickness = 1; thickness <= 63; ++thickness) {
        Record record = Element(Record::HasLineType | Record::HasThickness);
        record.LineType = lineType;
        record.Thickness = thickness;
        ExpectCarried(plugin, group, record);
      }
    }
  }
}

TEST(SaveAndLoad, CarriesCurveColorAndAlphaBesideTheLineType) {
  PluginUnderTest plugin;
  for (const char* group : {"VPEdge", "VPLine"}) {
    for (const std::uint8_t colorMask : kColorMasks) {
      for (const std::uint8_t thicknessMask : {std::uint8_t{0}, Record::HasThickness}) {
        for (const Color& color : kColors) {
          // HasLineType is set in each record because a curve without it does not come back
          // unchanged: colour alone gives nothing, and a width alone gains line type 1.
          Record record = Element(colorMask | thicknessMask | Record::HasLineType, color, 0x80);
          // The colour picks both numbers and the offsets keep them in range: 0xfe 0x10 0x09 gives
          // line type 1 + 9 % 7 = 3 and thickness 1 + 254 % 63 = 3.
          record.LineType = static_cast<std::uint8_t>(1 + color.Blue % 7);
          record.Thickness = static_cast<std::uint8_t>(1 + color.Red % 63);
          ExpectCarried(plugin, group, record);
        }
      }
    }
  }
}

TEST(SaveAndLoad, CarriesEveryWrittenSymbolAndThePointColor) {
  PluginUnderTest plugin;
  for (std::uint8_t symbol = 1; symbol <= 9; ++symbol) {
    for (const Color& color : kColors) {
      // Alpha is left out since a point loses it on the way. HasSymbol stays set below because a
      // point without one comes back with symbol 8 added.
      for (const std::uint8_t colorMask : {std::uint8_t{0}, Record::HasColor}) {
        Record record = Element(colorMask | Record::HasSymbol, color);
        record.Symbol = symbol;
        ExpectCarried(plugin, "VPPoint", record);
      }
    }
  }
}

TEST(SaveAndLoad, CarriesAssembliesWhoseAsmMaskNamesTheirFields) {
  PluginUnderTest plugin;
  for (const std::uint8_t colorMask : kColorMasks) {
    for (const std::uint8_t thicknessMask : {std::uint8_t{0}, Record::HasThickness}) {
      for (std::uint8_t lineType = 1; lineType <= 7; ++lineType) {
        const auto fields = static_cast<std::uint8_t>(colorMask | thicknessMask | Record::HasLineType);
        Record record = Element(fields | Record::HasAsmMask, kColors[lineType % std::size(kColors)], 0x3c);
        record.LineType = lineType;
        record.Thickness = static_cast<std::uint8_t>(9 * lineType);
        // Loading rebuilds this mask from the fields written, so it survives only when it equals
        // them, without HasAsmMask itself: colour and line type give Mask 0x29 and AsmMask 0x09.
        record.AsmMask = fields;
        ExpectCarried(plugin, "VPAsm", record);
      }
    }
  }
}

TEST(SaveAndLoad, CarriesAllSixGroupsOfOneObjectInOrder) {
  PluginUnderTest plugin;
  // Each record is already in the form that loading gives back. In VPAsm, 3b announces colour,
  // alpha, line type, thickness and AsmMask, and the last octet, 1b, is 3b without the 0x20 bit.
  const GroupList stored = {{"VPGlobal", "84 2b 00"},           {"VPMesh", "84 03 12 34 56 80"},
                            {"VPEdge", "84 19 00 80 ff 02 05"}, {"VPLine", "84 1b 0a 0b 0c 0d 07 3f"},
                            {"VPPoint", "84 05 ff 00 00 09"},   {"VPAsm", "84 3b ff ff 00 20 04 01 1b"}};
  EXPECT_EQ(SaveAndLoad(plugin, stored), Listed(stored));
}

// What a save and a load do not carry: the group stored, and what comes back.
struct LossCase {
  const char* What;
  GroupList Stored;
  const char* Loaded;
};

// Where the first octet is 84, the mask follows, then only the fields it names, in the order
// colour, alpha, symbol, line type, thickness, AsmMask: 84 0c 07 03 is symbol 7 and line type 3.
// In VPGlobal the second octet is GlobalFlags, and the optional octet stands before the trailing
// one only with OptionalSet.
const LossCase kLossCases[] = {
    {"GlobalOptional and OptionalSet", {{"VPGlobal", "84 0d 5a 00"}}, "VPGlobal: 84 09 00"},
    {"GlobalTrailing", {{"VPGlobal", "84 09 07"}}, "VPGlobal: 84 09 00"},
    {"global bits 0x40 and 0x80", {{"VPGlobal", "84 eb 00"}}, "VPGlobal: 84 2b 00"},
    {"NoShowAlt becomes NoShow", {{"VPGlobal", "84 11 00"}}, "VPGlobal: 84 09 00"},
    {"NoShowAlt and NoShow become NoShow", {{"VPGlobal", "84 19 00"}}, "VPGlobal: 84 09 00"},
    {"hidden without ShowSet", {{"VPGlobal", "84 08 00"}}, "VPGlobal: 84 00 00"},
    {"unpickable without PickSet", {{"VPGlobal", "84 20 00"}}, "VPGlobal: 84 00 00"},
    {"hidden without ShowSet, pickable with PickSet", {{"VPGlobal", "84 0a 00"}}, "VPGlobal: 84 02 00"},
    {"shown and pickable, states given", {{"VPGlobal", "84 03 00"}}, "nothing"},
    {"legacy global of version 0", {{"VPGlobal", "80 00 91"}}, "VPGlobal: 84 2b 00"},
    {"global with the single-record bit clear", {{"VPGlobal", "04 09 00"}}, "nothing"},
    {"mesh without colour or alpha", {{"VPMesh", "84 00"}}, "nothing"},
    {"mesh fields of other groups and mask bits 0x40, 0x80",
     {{"VPMesh", "84 dd ff 00 00 07 03 02"}},
     "VPMesh: 84 01 ff 00 00"},
    {"point alpha", {{"VPPoint", "84 07 12 34 56 80 02"}}, "VPPoint: 84 05 12 34 56 02"},
    {"point without a symbol comes back as DOT", {{"VPPoint", "84 01 ff 00 00"}}, "VPPoint: 84 05 ff 00 00 08"},
    {"point alpha alone", {{"VPPoint", "84 02 80"}}, "VPPoint: 84 04 08"},
    {"empty point", {{"VPPoint", "84 00"}}, "VPPoint: 84 04 08"},
    {"symbol NOTUSED", {{"VPPoint", "84 04 00"}}, "VPPoint: 84 04 08"},
    {"unnamed symbol", {{"VPPoint", "84 04 0a"}}, "VPPoint: 84 04 08"},
    {"point that does not decode", {{"VPPoint", "85 00"}}, "VPPoint: 84 04 08"},
    {"curve with colour alone", {{"VPEdge", "84 03 ff 00 00 80"}}, "nothing"},
    {"curve with a width alone gets SOLID", {{"VPLine", "84 10 05"}}, "VPLine: 84 18 01 05"},
    {"unnamed line type 0", {{"VPEdge", "84 08 00"}}, "VPEdge: 84 08 01"},
    {"unnamed line type 8", {{"VPEdge", "84 08 08"}}, "VPEdge: 84 08 01"},
    {"unnamed line type 255", {{"VPLine", "84 18 ff 03"}}, "VPLine: 84 18 01 03"},
    {"thickness 0", {{"VPLine", "84 18 03 00"}}, "VPLine: 84 18 03 01"},
    {"thickness 64", {{"VPLine", "84 10 40"}}, "VPLine: 84 18 01 01"},
    {"thickness 255", {{"VPEdge", "84 18 02 ff"}}, "VPEdge: 84 18 02 01"},
    {"curve symbol", {{"VPEdge", "84 0c 07 03"}}, "VPEdge: 84 08 03"},
    {"two records in one sequence", {{"VPEdge", "04 02 08 01 08 02"}}, "nothing"},
    {"assembly whose AsmMask names none of its written fields", {{"VPAsm", "84 29 ff ff 00 03 04"}}, "nothing"},
    {"assembly without AsmMask", {{"VPAsm", "84 08 03"}}, "nothing"},
    {"AsmMask rebuilt from the fields written", {{"VPAsm", "84 29 ff ff 00 03 1b"}}, "VPAsm: 84 29 ff ff 00 03 09"},
    {"assembly without a line type gets SOLID", {{"VPAsm", "84 31 ff 00 00 05 11"}}, "VPAsm: 84 39 ff 00 00 01 05 19"},
    {"assembly whose Mask names no field", {{"VPAsm", "84 20 08"}}, "VPAsm: 84 28 01 08"},
};

TEST(SaveAndLoad, LosesWhatTheFormatDoesNotCarry) {
  PluginUnderTest plugin;
  for (const LossCase& loss : kLossCases) {
    SCOPED_TRACE(loss.What);
    EXPECT_EQ(SaveAndLoad(plugin, loss.Stored), loss.Loaded);
  }
}

TEST(SaveAndLoad, GivesTheLowestOfTheNumbersThatShareAWidth) {
  std::array<float, StandIn::kThicknessNumbers> widths = StandIn::DefaultThicknessWidths();
  // Thickness travels as a width, so once 4 and 5 share one, a stored 5 cannot be told from 4 and
  // loading picks the lower.
  widths[5] = widths[4];
  StandIn::SetThicknessWidths(widths);
  PluginUnderTest plugin;
  const std::string loaded = SaveAndLoad(plugin, {{"VPLine", "84 18 03 05"}});
  // The table belongs to the host, not to this plug-in, so it is put back for the tests that run
  // later and expect the default widths.
  StandIn::RestoreThicknessWidths();
  EXPECT_EQ(loaded, "VPLine: 84 18 03 04");
}

}  // namespace
