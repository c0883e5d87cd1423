// How the load path behaves across elements: names it does not know, defining without reading,
// the record carried over when the host leaves out ResetValues, and widths against the host's table.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "LoadCase.h"
#include "PluginUnderTest.h"
#include "StandInHost.h"

namespace {

constexpr const char* kGroups[] = {"VPGlobal", "VPMesh", "VPEdge", "VPLine", "VPPoint", "VPAsm"};

// ReadElement and DefineElement without ResetValues before them: what the element defines.
std::string ReadAndDefine(PluginUnderTest& iPlugin, const char* iName, StandIn::Attributes iAttributes) {
  StandIn::RecordingLoader loader;
  const KELUnicodeString name(iName);
  EXPECT_EQ(iPlugin.Plugin().ReadElement(nullptr, name, nullptr, iAttributes), S_OK);
  EXPECT_EQ(iPlugin.Plugin().DefineElement(nullptr, name, nullptr, loader), S_OK);
  return loader.Definitions().size() == 1 ? Hex(loader.Definitions()[0].Octets) : "not one definition";
}

// DefineElement alone: what Values encodes as the named group.
std::string Define(PluginUnderTest& iPlugin, const char* iName) {
  StandIn::RecordingLoader loader;
  EXPECT_EQ(iPlugin.Plugin().DefineElement(nullptr, KELUnicodeString(iName), nullptr, loader), S_OK);
  return loader.Definitions().size() == 1 ? Hex(loader.Definitions()[0].Octets) : "not one definition";
}

TEST(UnknownElement, IsReportedOnceByEachOperationAndLeavesValuesAlone) {
  const char* const names[] = {"VPOther", "plugin:VPMesh", "plugin:VPGlobal", "vpmesh",
                               "VPMesh ", " VPAsm",        "VPGlobalX",       "VP",
                               "",        "%s%n%x VP%d"};
  for (const char* name : names) {
    SCOPED_TRACE(std::string("name \"") + name + "\"");
    PluginUnderTest plugin;
    // Both parts of Values hold something, so that a change to either would show.
    plugin.Plugin().ResetValues();
    ReadAndDefine(plugin, "VPGlobal", {{"Show", "false"}});
    ReadAndDefine(plugin, "VPMesh", {{"Color", "ff0000"}});

    StandIn::Attributes attributes{{"Show", "true"},       {"Pick", "false"}, {"Color", "00ff0080"},
                                   {"LineType", "DOTTED"}, {"Width", "0.5"},  {"Symbol", "STAR"}};
    StandIn::RecordingLoader loader;
    const KELUnicodeString unknown(name);
    testing::internal::CaptureStderr();
    const HRESULT readStatus = plugin.Plugin().ReadElement(nullptr, unknown, nullptr, attributes);
    const HRESULT defineStatus = plugin.Plugin().DefineElement(nullptr, unknown, nullptr, loader);
    const std::string line = std::string("Drop23 KELTavexGraphicProperty load not yet implemented ") + name + "\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line + line);
    EXPECT_EQ(readStatus, S_OK);
    EXPECT_EQ(defineStatus, S_OK);
    EXPECT_TRUE(loader.Definitions().empty());

    EXPECT_EQ(Define(plugin, "VPGlobal"), "84 09 00");
    EXPECT_EQ(Define(plugin, "VPMesh"), "84 01 ff 00 00");
  }
}

TEST(UnknownElement, AfterResetLeavesValuesCleared) {
  PluginUnderTest plugin;
  plugin.Plugin().ResetValues();
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadAndDefine(plugin, "VPOther", {{"Color", "ff0000"}, {"Show", "false"}}), "not one definition");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Drop23 KELTavexGraphicProperty load not yet implemented VPOther\n"
            "Drop23 KELTavexGraphicProperty load not yet implemented VPOther\n");
  EXPECT_EQ(Define(plugin, "VPGlobal"), "84 00 00");
  EXPECT_EQ(Define(plugin, "VPMesh"), "84 00");
}

TEST(KnownElement, WritesNothingToStandardError) {
  PluginUnderTest plugin;
  testing::internal::CaptureStderr();
  for (const char* name : kGroups) plugin.Load(name, {{"Color", "zz"}, {"LineType", "?"}, {"Width", "?"}});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(DefineElement, RightAfterResetEncodesACleanedRecord) {
  PluginUnderTest plugin;
  for (const char* name : kGroups) {
    SCOPED_TRACE(name);
    plugin.Load("VPGlobal", {{"Show", "false"}, {"Pick", "false"}});
    ReadAndDefine(plugin, "VPAsm", {{"Color", "ff000080"}, {"LineType", "DASHED"}, {"Width", "0.5"}});
    EXPECT_EQ(plugin.Plugin().ResetValues(), S_OK);
    EXPECT_EQ(Define(plugin, name), std::string(name) == "VPGlobal" ? "84 00 00" : "84 00");
  }
}

TEST(DefineElement, LeavesTheRecordForTheNextDefinition) {
  PluginUnderTest plugin;
  plugin.Load("VPLine", {{"LineType", "DASHED"}});
  EXPECT_EQ(Define(plugin, "VPLine"), "84 08 03");
  EXPECT_EQ(Define(plugin, "VPMesh"), "84 08 03");
}

// Without ResetValues between two elements the second builds on the first one's record; with it,
// it does not.
struct CarriedCase {
  LoadCase First;
  LoadCase Second;
  const char* SecondWithoutReset;
};

const CarriedCase kCarriedCases[] = {
    {{"VPLine", {{"LineType", "DASHED"}}, "84 08 03"}, {"VPPoint", {}, "84 04 08"}, "84 0c 08 03"},
    {{"VPLine", {{"Width", "0.5"}}, "84 18 01 05"}, {"VPEdge", {{"Width", "far"}}, "84 08 01"}, "84 18 01 05"},
    // A colour text that gives nothing writes 255 into the fields but clears no bit.
    {{"VPMesh", {{"Color", "ff000080"}}, "84 03 ff 00 00 80"},
     {"VPMesh", {{"Color", "zz"}}, "84 00"},
     "84 03 ff ff ff ff"},
    // A fourth pair that fails writes 255 into Alpha and leaves HasAlpha as it was.
    {{"VPMesh", {{"Color", "ff000080"}}, "84 03 ff 00 00 80"},
     {"VPMesh", {{"Color", "00ff00"}}, "84 01 00 ff 00"},
     "84 03 00 ff 00 ff"},
    {{"VPMesh", {{"Color", "12345678"}}, "84 03 12 34 56 78"},
     {"VPMesh", {{"Color", "9a"}}, "84 02 9a"},
     "84 03 ff ff ff 9a"},
    {{"VPGlobal", {{"Show", "false"}}, "84 09 00"}, {"VPGlobal", {{"Show", "true"}}, "84 01 00"}, "84 01 00"},
    {{"VPGlobal", {{"Pick", "false"}}, "84 22 00"}, {"VPGlobal", {{"Show", "true"}}, "84 01 00"}, "84 23 00"},
    // The second assembly copies a Mask that already holds HasAsmMask.
    {{"VPAsm", {{"LineType", "DOTTED"}}, "84 28 02 08"},
     {"VPAsm", {{"Color", "ff0000"}}, "84 29 ff 00 00 01 09"},
     "84 29 ff 00 00 01 29"},
};

TEST(MissingReset, CarriesTheFirstElementsRecordIntoTheSecond) {
  for (const CarriedCase& carried : kCarriedCases) {
    SCOPED_TRACE(testing::PrintToString(carried.First) + " then " + testing::PrintToString(carried.Second));
    PluginUnderTest plugin;
    ExpectDefines(plugin, carried.First);
    ExpectDefines(plugin, carried.Second);

    ExpectDefines(plugin, carried.First);
    EXPECT_EQ(ReadAndDefine(plugin, carried.Second.Name, AttributesOf(carried.Second)), carried.SecondWithoutReset);
  }
}

// The two parts of the record are apart: a global element leaves the element part alone.
TEST(MissingReset, GlobalElementAfterAnElementKeepsItsRecord) {
  PluginUnderTest plugin;
  plugin.Load("VPPoint", {{"Symbol", "STAR"}});
  ReadAndDefine(plugin, "VPGlobal", {{"Show", "false"}});
  EXPECT_EQ(Define(plugin, "VPPoint"), "84 04 07");
}

// A host table with a repeated width and exact binary widths, so that ties are exact.
class WidthAgainstHostTable : public testing::Test {
 protected:
  static constexpr std::array<float, StandIn::kThicknessNumbers> kWidths = [] {
    std::array<float, StandIn::kThicknessNumbers> widths{0.0f, 1.0f, 2.0f, 2.0f};
    for (std::size_t n = 4; n < widths.size(); ++n) widths[n] = static_cast<float>(n);
    return widths;
  }();
  void SetUp() override { StandIn::SetThicknessWidths(kWidths); }
  void TearDown() override { StandIn::RestoreThicknessWidths(); }
};

TEST_F(WidthAgainstHostTable, GivesTheLowestOfTheNearestNumbers) {
  PluginUnderTest plugin;
  const std::pair<const char*, const char*> cases[] = {
      {"1", "84 18 01 01"},    {"1.5", "84 18 01 01"}, {"2", "84 18 01 02"},     {"3", "84 18 01 02"},
      {"3.25", "84 18 01 04"}, {"4.5", "84 18 01 04"}, {"63", "84 18 01 3f"},    {"0", "84 18 01 01"},
      {"64", "84 18 01 3f"},   {"1063", "84 08 01"},   {"-998.5", "84 18 01 01"}};
  for (const auto& [width, octets] : cases) {
    SCOPED_TRACE(width);
    ExpectDefines(plugin, {"VPLine", {{"Width", width}}, octets});
  }
}

}  // namespace
