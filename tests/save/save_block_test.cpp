// What SaveProperties writes for an object's property groups: the exact block, element by
// element, with the wrapper opened by the first element only and nothing for an object with
// nothing to write.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "SaveSamples.h"
#include "StandInHost.h"
#include "ThicknessWidthsGuard.h"

namespace {

// Octets read as header, Mask, then a field for each set bit: colour (0x01, three octets), alpha
// (0x02), symbol (0x04), line type (0x08), thickness number (0x10) and AsmMask (0x20). So 84 19 00
// 80 ff 02 05 is colour 0080ff, line type 2 and thickness number 5, though the element puts line
// type and width before colour. A header without bit 0x80 has a record count after it: 04 01 18 02
// 03 holds one record and is written, 04 02 08 01 08 02 holds two and is not.
struct SaveCase {
  // Becomes the end of the test's name, so GoogleTest needs it unique and made of letters, digits
  // and underscores.
  const char* Name;
  // For VPGlobal the second octet holds flags: 0x01 and 0x02 say that the show and pick states are
  // present, 0x08 hides and 0x20 makes unpickable. So 84 0b 00 gives Show false and Pick true,
  // while 84 01 00, merely shown, gives no element.
  std::vector<HexGroup> Groups;
  // The elements the wrapper holds, one a line; none when nothing at all is written.
  std::vector<std::string> Elements;
};

// With the stand-in host's widths: number 1 is 0.13 mm, 2 is 0.18, 3 is 0.25, 5 is 0.5, 6 is 0.7, 7 is 1.
const SaveCase kSaveCases[] = {
    {"NoGroups", {}, {}},
    {"GlobalShownAndPickable", {{"VPGlobal", "84 01 00"}}, {}},
    {"GlobalHidden", {{"VPGlobal", "84 09 00"}}, {R"(<plugin:VPGlobal Show="false"/>)"}},
    {"GlobalHiddenUnpickable", {{"VPGlobal", "84 2b 00"}}, {R"(<plugin:VPGlobal Show="false" Pick="false"/>)"}},
    {"GlobalUnpickable", {{"VPGlobal", "84 23 00"}}, {R"(<plugin:VPGlobal Show="true" Pick="false"/>)"}},
    {"GlobalHiddenPickable", {{"VPGlobal", "84 0b 00"}}, {R"(<plugin:VPGlobal Show="false" Pick="true"/>)"}},
    {"GlobalOnlyNoShowAlt", {{"VPGlobal", "84 10 00"}}, {"<plugin:VPGlobal/>"}},
    {"GlobalUnpickableWithoutStates", {{"VPGlobal", "84 20 00"}}, {"<plugin:VPGlobal/>"}},
    {"GlobalOptionalNeverWritten", {{"VPGlobal", "84 2d 5a 01"}}, {R"(<plugin:VPGlobal Show="false"/>)"}},
    {"GlobalLegacy145", {{"VPGlobal", "80 00 91"}}, {R"(<plugin:VPGlobal Show="false" Pick="false"/>)"}},
    {"GlobalLegacy913", {{"VPGlobal", "81 c0 91"}}, {R"(<plugin:VPGlobal Show="false" Pick="false"/>)"}},
    {"GlobalVersion0Not145", {{"VPGlobal", "80 c0 91"}}, {}},
    {"GlobalSingleRecordBitClear", {{"VPGlobal", "04 09 00"}}, {}},
    {"MeshColour", {{"VPMesh", "84 01 ff 00 00"}}, {R"(<plugin:VPMesh Color="ff0000"/>)"}},
    {"MeshColourAndAlpha", {{"VPMesh", "84 03 12 34 56 80"}}, {R"(<plugin:VPMesh Color="12345680"/>)"}},
    {"MeshAlphaAlone", {{"VPMesh", "84 02 80"}}, {R"(<plugin:VPMesh Color="80"/>)"}},
    {"MeshLeadingZeros", {{"VPMesh", "84 03 0a 0b 0c 05"}}, {R"(<plugin:VPMesh Color="0a0b0c05"/>)"}},
    {"MeshLowerCaseDigits", {{"VPMesh", "84 01 ab cd ef"}}, {R"(<plugin:VPMesh Color="abcdef"/>)"}},
    {"MeshStrayHighMaskBits", {{"VPMesh", "84 c1 ff 00 00"}}, {R"(<plugin:VPMesh Color="ff0000"/>)"}},
    {"MeshTruncatedReadsZeros", {{"VPMesh", "84 03 12"}}, {R"(<plugin:VPMesh Color="12000000"/>)"}},
    {"MeshNothing", {{"VPMesh", "84 00"}}, {}},
    {"MeshFieldsItDoesNotWrite", {{"VPMesh", "84 1c 01 02 03"}}, {}},
    {"LineTypeAndWidth", {{"VPLine", "84 18 03 02"}}, {R"(<plugin:VPLine LineType="DASHED" Width="0.18"/>)"}},
    {"EdgeTypeWidthColour",
     {{"VPEdge", "84 19 00 80 ff 02 05"}},
     {R"(<plugin:VPEdge LineType="DOTTED" Width="0.5" Color="0080ff"/>)"}},
    {"LineEveryField",
     {{"VPLine", "84 1b 01 02 03 04 05 06"}},
     {R"(<plugin:VPLine LineType="PHANTOM" Width="0.7" Color="01020304"/>)"}},
    {"LineWidthAndAlpha", {{"VPLine", "84 12 80 01"}}, {R"(<plugin:VPLine Width="0.13" Color="80"/>)"}},
    {"LineWidthAlone", {{"VPLine", "84 10 07"}}, {R"(<plugin:VPLine Width="1"/>)"}},
    {"LineTypeSolid", {{"VPLine", "84 08 01"}}, {R"(<plugin:VPLine LineType="SOLID"/>)"}},
    {"LineTypeDotDashed", {{"VPLine", "84 08 04"}}, {R"(<plugin:VPLine LineType="DOT-DASHED"/>)"}},
    {"LineTypeSmallDot", {{"VPLine", "84 08 06"}}, {R"(<plugin:VPLine LineType="SMALLDOT"/>)"}},
    {"LineTypeJisAxis", {{"VPLine", "84 08 07"}}, {R"(<plugin:VPLine LineType="JIS-AXIS"/>)"}},
    {"LineTypeZeroHasNoName", {{"VPLine", "84 08 00"}}, {R"(<plugin:VPLine LineType=""/>)"}},
    {"LineTypeEightHasNoName", {{"VPLine", "84 08 08"}}, {R"(<plugin:VPLine LineType=""/>)"}},
    {"LineType255KeepsItsPlace", {{"VPLine", "84 18 ff 01"}}, {R"(<plugin:VPLine LineType="" Width="0.13"/>)"}},
    {"EdgeColourAlone", {{"VPEdge", "84 01 ff 00 00"}}, {}},
    {"EdgeTwoRecords", {{"VPEdge", "04 02 08 01 08 02"}}, {}},
    {"EdgeCountOctetOne", {{"VPEdge", "04 01 18 02 03"}}, {R"(<plugin:VPEdge LineType="DOTTED" Width="0.25"/>)"}},
    {"EdgeVersion5", {{"VPEdge", "85 18 01 01"}}, {}},
    {"EdgeEmptySequence", {{"VPEdge", ""}}, {}},
    {"PointSymbolAndColour", {{"VPPoint", "84 05 ff 00 00 07"}}, {R"(<plugin:VPPoint Symbol="STAR" Color="ff0000"/>)"}},
    {"PointAlphaNeverWritten", {{"VPPoint", "84 03 12 34 56 80"}}, {R"(<plugin:VPPoint Color="123456"/>)"}},
    {"PointSymbolCross", {{"VPPoint", "84 04 01"}}, {R"(<plugin:VPPoint Symbol="CROSS"/>)"}},
    {"PointSymbolDot", {{"VPPoint", "84 04 08"}}, {R"(<plugin:VPPoint Symbol="DOT"/>)"}},
    {"PointSymbolSmallDot", {{"VPPoint", "84 04 09"}}, {R"(<plugin:VPPoint Symbol="SMALLDOT"/>)"}},
    {"PointAlphaAlone", {{"VPPoint", "84 02 80"}}, {"<plugin:VPPoint/>"}},
    {"PointCleared", {{"VPPoint", "84 00"}}, {"<plugin:VPPoint/>"}},
    {"PointSymbolNotUsed", {{"VPPoint", "84 04 00"}}, {"<plugin:VPPoint/>"}},
    {"PointSymbolWithoutName", {{"VPPoint", "84 04 0a"}}, {"<plugin:VPPoint/>"}},
    {"PointVersion5", {{"VPPoint", "85 00"}}, {"<plugin:VPPoint/>"}},
    {"PointEmptySequence", {{"VPPoint", ""}}, {"<plugin:VPPoint/>"}},
    {"PointTwoRecords", {{"VPPoint", "04 02 04 01 04 02"}}, {"<plugin:VPPoint/>"}},
    {"AsmTypeAndColour", {{"VPAsm", "84 29 ff ff 00 03 09"}}, {R"(<plugin:VPAsm LineType="DASHED" Color="ffff00"/>)"}},
    {"AsmEveryField",
     {{"VPAsm", "84 3b 01 02 03 04 02 05 02"}},
     {R"(<plugin:VPAsm LineType="DOTTED" Width="0.5" Color="01020304"/>)"}},
    {"AsmMaskZero", {{"VPAsm", "84 08 03"}}, {}},
    {"AsmMaskWithoutFields", {{"VPAsm", "84 20 08"}}, {"<plugin:VPAsm/>"}},
    {"AsmMaskOnlySymbol", {{"VPAsm", "84 24 05 04"}}, {}},
    {"AsmMaskOnlyItself", {{"VPAsm", "84 20 20"}}, {}},
    {"GlobalThenMesh",
     {{"VPGlobal", "84 09 00"}, {"VPMesh", "84 01 ff 00 00"}},
     {R"(<plugin:VPGlobal Show="false"/>)", R"(<plugin:VPMesh Color="ff0000"/>)"}},
    // Stored in reverse order: the block follows the group order, not the host's.
    {"AllSixInOrder",
     {{"VPAsm", "84 29 ff ff 00 03 09"},
      {"VPPoint", "84 05 ff 00 00 07"},
      {"VPLine", "84 18 03 02"},
      {"VPEdge", "84 19 00 80 ff 02 05"},
      {"VPMesh", "84 01 ff 00 00"},
      {"VPGlobal", "84 09 00"}},
     {R"(<plugin:VPGlobal Show="false"/>)", R"(<plugin:VPMesh Color="ff0000"/>)",
      R"(<plugin:VPEdge LineType="DOTTED" Width="0.5" Color="0080ff"/>)",
      R"(<plugin:VPLine LineType="DASHED" Width="0.18"/>)", R"(<plugin:VPPoint Symbol="STAR" Color="ff0000"/>)",
      R"(<plugin:VPAsm LineType="DASHED" Color="ffff00"/>)"}},
    {"EveryGroupWithNothingToWrite",
     {{"VPGlobal", "84 01 00"},
      {"VPMesh", "84 00"},
      {"VPEdge", "84 01 ff 00 00"},
      {"VPLine", "84 00"},
      {"VPAsm", "84 08 03"}},
     {}},
    {"PointOpensTheWrapper",
     {{"VPGlobal", "84 01 00"}, {"VPMesh", "84 00"}, {"VPPoint", "85 00"}},
     {"<plugin:VPPoint/>"}},
    // Each group starts from a cleared record: the edge's symbol and AsmMask must not reach the
    // point and assembly writers, which read those fields without looking at Mask.
    {"NoFieldCarriesOverBetweenGroups",
     {{"VPEdge", "84 24 07 1b"}, {"VPPoint", "84 00"}, {"VPAsm", "84 08 03"}},
     {"<plugin:VPPoint/>"}},
    {"UndecodableGroupAfterAColour",
     {{"VPMesh", "84 03 12 34 56 80"}, {"VPPoint", "85 00"}},
     {R"(<plugin:VPMesh Color="12345680"/>)", "<plugin:VPPoint/>"}},
    {"NamesOtherThanTheBareGroupNames", {{"plugin:VPMesh", "84 01 ff 00 00"}, {"vpmesh", "84 01 ff 00 00"}}, {}},
};

// The groups differ in when an element appears at all. VPPoint is written whenever the object has
// the group, even if it does not decode; VPEdge needs more than a colour; for VPAsm, AsmMask
// decides on the element and Mask on its attributes. So 84 3b 01 02 03 04 02 05 02 writes line
// type, width and colour although its AsmMask is just 02, and 84 08 03, with no AsmMask, writes
// nothing.
class SaveTable : public testing::TestWithParam<SaveCase> {};

// Saves twice with one plug-in: the case itself, then a fixed mesh object whose output is known,
// so that state left behind by the case shows up in the second block.
TEST_P(SaveTable, WritesExactlyTheBlock) {
  PluginUnderTest plugin;
  StandIn::Object object = ObjectWith(GetParam().Groups);
  EXPECT_EQ(plugin.Save(object), Block(GetParam().Elements));

  // The next save opens its own wrapper only if this one left PluginOpen clear.
  StandIn::Object probe = ObjectWith({{"VPMesh", "84 01 ff 00 00"}});
  EXPECT_EQ(plugin.Save(probe), Block({R"(<plugin:VPMesh Color="ff0000"/>)"}));
}

INSTANTIATE_TEST_SUITE_P(Groups, SaveTable, testing::ValuesIn(kSaveCases),
                         [](const testing::TestParamInfo<SaveCase>& iInfo) { return iInfo.param.Name; });

// Both saves share the plug-in and the stream, so a wrapper still taken as open after the first
// would cost the second its start tag and run the two blocks together.
TEST(SaveState, TwoSavesIntoOneStreamWriteTwoWrappers) {
  PluginUnderTest plugin;
  StandIn::Object first = ObjectWith({{"VPGlobal", "84 09 00"}});
  StandIn::Object second = ObjectWith({{"VPLine", "84 10 01"}});
  std::string xml;
  {
    // The stream holds text back until it is flushed, so it has to go out of scope before xml is
    // read; xml is declared outside because it must outlive the stream.
    KELOmxTextStream stream(xml);
    EXPECT_EQ(plugin.Plugin().SaveProperties(stream, &first), S_OK);
    EXPECT_EQ(plugin.Plugin().SaveProperties(stream, &second), S_OK);
  }
  EXPECT_EQ(xml, Block({R"(<plugin:VPGlobal Show="false"/>)"}) + Block({R"(<plugin:VPLine Width="0.13"/>)"}));
}

// The first object leaves flags 2b behind. In the second, header 04 lacks bit 0x80, so 09 is a
// record count and not flags, and the group does not decode. Kept flags would put a VPGlobal
// element with both states false ahead of the point.
TEST(SaveState, EachSaveStartsFromAClearedRecord) {
  PluginUnderTest plugin;
  StandIn::Object hidden = ObjectWith({{"VPGlobal", "84 2b 00"}});
  // This object's global group does not decode: it must not be written with the last save's flags.
  StandIn::Object undecodable = ObjectWith({{"VPGlobal", "04 09 00"}, {"VPPoint", "84 00"}});
  EXPECT_EQ(plugin.Save(hidden), Block({R"(<plugin:VPGlobal Show="false" Pick="false"/>)"}));
  EXPECT_EQ(plugin.Save(undecodable), Block({"<plugin:VPPoint/>"}));
}

TEST(SaveState, StatusIsSuccessWhateverIsWritten) {
  PluginUnderTest plugin;
  for (const auto& groups : {std::vector<HexGroup>{}, std::vector<HexGroup>{{"VPPoint", "85"}}}) {
    StandIn::Object object = ObjectWith(groups);
    std::string xml;
    KELOmxTextStream stream(xml);
    EXPECT_EQ(plugin.Plugin().SaveProperties(stream, &object), S_OK);
  }
}

TEST(SaveWidths, ComeFromTheObjectsTableAndAbove63AreNumberZeros) {
  auto widths = StandIn::DefaultThicknessWidths();
  // Entries 0 and 63 are the ends of the range that the octets below test: 12.75 shows that 63 is
  // still looked up, 0.1 that 64 is not.
  widths[0] = 0.1f;
  widths[63] = 12.75f;
  std::optional<PluginUnderTest> plugin;
  {
    ThicknessWidthsGuard guard(widths);
    // Made under the guard, since this is when the changed widths must reach the plug-in; the
    // optional lets it live on after the guard has gone.
    plugin.emplace();
  }
  // The host's widths are back to their defaults: the save must not ask the host again.
  const StandIn::ServiceLog log;
  // Thickness numbers 0x40 and 0xff are 64 and 255, both past 63, so they take the width of number
  // 0. The assembly has Mask 30, thickness number 3f (63) and AsmMask 10, which makes its element
  // appear.
  StandIn::Object object = ObjectWith({{"VPEdge", "84 10 40"}, {"VPLine", "84 10 ff"}, {"VPAsm", "84 30 3f 10"}});
  EXPECT_EQ(plugin->Save(object), Block({R"(<plugin:VPEdge Width="0.1"/>)", R"(<plugin:VPLine Width="0.1"/>)",
                                         R"(<plugin:VPAsm Width="12.75"/>)"}));
  EXPECT_TRUE(log.ThicknessCalls().empty());
}

// The stream of a save that ends in a fatal error: the stream keeps what it is given until it is
// flushed, which a process that aborts never does, so the count is reported as the process ends.
const KELOmxTextStream* gStreamOfFatalSave = nullptr;

// Handles SIGABRT in the death test's child process. gStreamOfFatalSave must point to the live
// stream before the save can abort.
void ReportBytesWrittenOnAbort(int) {
  std::fprintf(stderr, "bytes written: %zu\n", gStreamOfFatalSave->BytesWritten());
  // Ends the process at once with a failing status, which EXPECT_DEATH needs, and runs no
  // destructors that would flush the stream.
  std::_Exit(EXIT_FAILURE);
}

TEST(SavePropertiesDeathTest, ObjectWithoutPropertyInterfaceIsFatalBeforeAnythingIsWritten) {
  // In this style the child runs the test binary afresh and repeats this test up to the death
  // statement, so the set-up before it happens again there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  PluginUnderTest plugin;
  StandIn::Object withoutInterface(false);
  // A property is stored all the same, one that would otherwise give a mesh element, so zero bytes
  // cannot be put down to an empty object.
  withoutInterface.SetProperty("VPMesh", Octets("84 01 ff 00 00"));
  // Anchored at both ends: the child's error output must be the assertion report followed by the
  // byte count, with nothing else.
  const char* kReport =
      "^KELXmlVisProperties/KELTavexGraphicProperty\\.m/src/KELTavexGraphicProperty:374: "
      "AssertionFailed:prop != NULL_var\nbytes written: 0\n$";
  // The cast gives both entries one type, without which the braced list could not be deduced. Both
  // must end in the same report.
  for (StandIn::Object* object : {&withoutInterface, static_cast<StandIn::Object*>(nullptr)}) {
    EXPECT_DEATH(
        {
          KELOmxTextStream stream(std::cout);
          gStreamOfFatalSave = &stream;
          std::signal(SIGABRT, ReportBytesWrittenOnAbort);
          plugin.Plugin().SaveProperties(stream, object);
        },
        kReport);
  }
}

}  // namespace
