/*
 * Tests the two directions of TavexGps::GroupWords: display octets of a group turned into
 * attribute texts, and such texts turned back into octets or refused with a fault. Tables give
 * octets as hex strings and texts as pairs, which small helpers convert before the results are
 * compared as owned values. Single cases run on a new GroupWords per call, while the tests of kept
 * texts reuse one object for two rounds, so that the second round meets whatever the first one
 * left behind.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "PluginUnderTest.h"
#include "words/GroupWords.h"

namespace {

using TavexGps::Attribute;
using TavexGps::GroupTexts;
using TavexGps::OwnedTexts;

struct Text {
  Attribute Which;
  std::string Value;
};

// Assigns by attribute, so the order of the pairs has no effect and a repeated attribute keeps its
// last text. Attributes not listed stay as a default GroupTexts has them, which makes an empty
// list equal to GroupTexts().
GroupTexts TextsOf(const std::vector<Text>& iTexts) {
  GroupTexts texts;
  for (const Text& text : iTexts) texts[text.Which] = text.Value;
  return texts;
}

std::vector<GroupTexts> OwnedTexts(std::span<const TavexGps::GroupTextViews> iViews) {
  std::vector<GroupTexts> texts;
  for (const TavexGps::GroupTextViews& views : iViews) texts.push_back(TavexGps::OwnedTexts(views));
  return texts;
}

// The temporary GroupWords lives until the whole return expression is done, so OwnedTexts reads
// the views while it still exists. A new object per call also means that one table row cannot be
// answered from the kept texts of another.
GroupTexts SavedTexts(KELOsmTavex::Plugin& ioPlugin, KELGroup iGroup, std::span<const std::uint8_t> iOctets) {
  return TavexGps::OwnedTexts(TavexGps::GroupWords(ioPlugin).Saved(iGroup, iOctets));
}

// Returns no value on success, with the result in oOctets; otherwise it returns the fault and the
// tests expect oOctets to be empty.
std::optional<TavexGps::InputFault> LoadedOctets(KELOsmTavex::Plugin& ioPlugin, KELGroup iGroup,
                                                 const GroupTexts& iTexts, std::vector<std::uint8_t>& oOctets) {
  return TavexGps::GroupWords(ioPlugin).LoadFault(iGroup, iTexts, oOctets);
}

class GroupWordsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so tests do not share a host.
  PluginUnderTest Host;
};

// The order matters beyond this test: the refusal test below uses an Attribute's numeric value as
// an index into kAttributeNames. Lookup by name is case-sensitive, and an unknown name gives
// nullopt.
TEST_F(GroupWordsTest, NamesAreTheAttributesInTableOrder) {
  const std::vector<std::string> names(TavexGps::kAttributeNames.begin(), TavexGps::kAttributeNames.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Show", "Pick", "Color", "LineType", "Width", "Symbol"}));
  EXPECT_EQ(TavexGps::FindAttribute("LineType"), Attribute::LineType);
  EXPECT_EQ(TavexGps::FindAttribute("linetype"), std::nullopt);
}

struct SavedCase {
  KELGroup Group;
  const char* Octets;
  std::vector<Text> Texts;
};

// In the Mesh, Line and Point rows the second octet tells which values follow: 01 three color
// octets, 02 a single octet, 04 a symbol, 08 a line type. So 09 is 01 + 08, and "84 09 ff 00 00
// 02" reads as color ff0000 and then line type 02, DOTTED. An empty text list stands for no
// element as well as for an element without attributes; the comparison cannot tell them apart.
const std::vector<SavedCase> kSavedCases = {
    {KELGroup::Global, "84 09 00", {{Attribute::Show, "false"}}},
    {KELGroup::Global, "84 2b 00", {{Attribute::Show, "false"}, {Attribute::Pick, "false"}}},
    {KELGroup::Global, "84 01 00", {}},  // shown and pickable: no element
    {KELGroup::Mesh, "84 01 12 ab ef", {{Attribute::Color, "12abef"}}},
    {KELGroup::Mesh, "84 02 80", {{Attribute::Color, "80"}}},
    {KELGroup::Mesh, "84 00", {}},
    {KELGroup::Mesh, "", {}},  // does not decode: no element
    {KELGroup::Line, "84 09 ff 00 00 02", {{Attribute::Color, "ff0000"}, {Attribute::LineType, "DOTTED"}}},
    {KELGroup::Point, "84 04 08", {{Attribute::Symbol, "DOT"}}},
    {KELGroup::Point, "84 04 00", {}},  // an element without attributes
    {KELGroup::Asm, "84 2b ff 00 00 80 05 0b", {{Attribute::Color, "ff000080"}, {Attribute::LineType, "PHANTOM"}}},
};

TEST_F(GroupWordsTest, SavedTextsAreWhatTheSavePathWrites) {
  for (const SavedCase& c : kSavedCases) {
    SCOPED_TRACE(std::string(KELGroupNames[static_cast<int>(c.Group)]) + " " + c.Octets);
    EXPECT_EQ(SavedTexts(Host.Plugin(), c.Group, Octets(c.Octets)), TextsOf(c.Texts));
  }
}

// All the cases as the groups of one object, several of them more than once, saved together and
// then again from what was kept.
TEST_F(GroupWordsTest, TheGroupsOfAnObjectHaveTheTextsEachHasAlone) {
  std::vector<std::vector<std::uint8_t>> octets;
  for (const SavedCase& c : kSavedCases) octets.push_back(Octets(c.Octets));
  std::vector<TavexGps::GroupOctets> groups;
  std::vector<GroupTexts> expected;
  for (std::size_t n = 0; n < kSavedCases.size(); ++n) {
    groups.push_back({kSavedCases[n].Group, octets[n]});
    expected.push_back(TextsOf(kSavedCases[n].Texts));
  }
  // Repeats the Mesh row 12abef at the end, so equal octets occur twice in one call and each
  // position must still get its own result.
  groups.push_back(groups[3]);
  expected.push_back(expected[3]);
  // One object serves both rounds; a new one per round would never reach texts kept from an
  // earlier call.
  TavexGps::GroupWords words(Host.Plugin());
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(OwnedTexts(words.SavedEach(groups)), expected) << "round " << round;
  }
}

// More groups in one call than the table has places, so that many share one: those seen from a
// place and those saved anew each keep their own texts, in the call that saves them and in the next.
TEST_F(GroupWordsTest, GroupsThatShareAPlaceInOneCallKeepTheirOwnTexts) {
  // That is 5120 groups: the first two color octets run from 0 to 15 and the third from 0 to 19,
  // so no two colors are equal. For n = 5119 (0x13ff) the color is 0f 0f 13.
  constexpr int kGroups = 16 * 16 * 20;
  std::vector<std::vector<std::uint8_t>> octets;
  std::vector<GroupTexts> expected;
  for (int n = 0; n < kGroups; ++n) {
    // Colours that differ from others in one octet alone, each octet in turn.
    const std::vector<std::uint8_t> color = {
        static_cast<std::uint8_t>(n & 0xf), static_cast<std::uint8_t>(n >> 4 & 0xf), static_cast<std::uint8_t>(n >> 8)};
    octets.push_back({0x84, 0x01, color[0], color[1], color[2]});
    std::string text = Hex(color);
    // Hex separates octets with spaces but a Color text has none: "0f 0f 13" becomes "0f0f13".
    std::erase(text, ' ');
    expected.push_back(TextsOf({{Attribute::Color, text}}));
  }
  std::vector<TavexGps::GroupOctets> groups;
  for (const std::vector<std::uint8_t>& group : octets) groups.push_back({KELGroup::Mesh, group});
  TavexGps::GroupWords words(Host.Plugin());
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(OwnedTexts(words.SavedEach(groups)), expected) << "round " << round;
  }
}

TEST_F(GroupWordsTest, LoadedOctetsAreWhatTheLoadPathDefines) {
  struct Case {
    KELGroup Group;
    std::vector<Text> Texts;
    const char* Octets;
  };
  // Octets follow a fixed order, not that of the texts: the STAR row names Symbol first, yet its
  // color octets 00 ff 00 come before the symbol 07. Hex digits are taken in either case. The Asm
  // row ends in 0b although no text asks for it.
  const std::vector<Case> cases = {
      {KELGroup::Global, {}, "84 00 00"},
      {KELGroup::Global, {{Attribute::Show, "false"}}, "84 09 00"},
      {KELGroup::Global, {{Attribute::Show, "true"}, {Attribute::Pick, "false"}}, "84 23 00"},
      {KELGroup::Mesh, {{Attribute::Color, "ff000080"}}, "84 03 ff 00 00 80"},
      {KELGroup::Mesh, {{Attribute::Color, "12AbEf"}}, "84 01 12 ab ef"},
      {KELGroup::Mesh, {{Attribute::Color, "80"}}, "84 02 80"},
      {KELGroup::Mesh, {{Attribute::Color, ""}}, "84 00"},  // an empty text is no attribute
      {KELGroup::Edge, {{Attribute::LineType, "JIS-AXIS"}}, "84 08 07"},
      {KELGroup::Point, {{Attribute::Symbol, "STAR"}, {Attribute::Color, "00ff00"}}, "84 05 00 ff 00 07"},
      {KELGroup::Point, {{Attribute::Symbol, "NOTUSED"}}, "84 04 00"},
      {KELGroup::Asm, {{Attribute::Color, "ff000080"}, {Attribute::LineType, "PHANTOM"}}, "84 2b ff 00 00 80 05 0b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(KELGroupNames[static_cast<int>(c.Group)]) + " " + c.Octets);
    std::vector<std::uint8_t> octets;
    const auto error = LoadedOctets(Host.Plugin(), c.Group, TextsOf(c.Texts), octets);
    // The streamed message is evaluated only when the expectation fails, which is when error holds
    // a value to dereference.
    EXPECT_FALSE(error) << error->Text;
    EXPECT_EQ(Hex(octets), Hex(Octets(c.Octets)));
  }
}

TEST_F(GroupWordsTest, AWidthTheSavePathWroteLoadsBackToItsThickness) {
  const GroupTexts saved = SavedTexts(Host.Plugin(), KELGroup::Line, Octets("84 18 03 04"));
  // The width's text is not spelled out here, only required to exist; the round trip then shows
  // that it leads back to the same octets.
  ASSERT_TRUE(saved[Attribute::Width]);
  std::vector<std::uint8_t> octets;
  EXPECT_FALSE(LoadedOctets(Host.Plugin(), KELGroup::Line, saved, octets));
  EXPECT_EQ(Hex(octets), "84 18 03 04");
}

TEST_F(GroupWordsTest, TextsTheLoadPathCannotReadAreRefusedWithTheirAttribute) {
  struct Case {
    KELGroup Group;
    std::vector<Text> Texts;
    Attribute Which;
    const char* What;
  };
  // Messages are compared in full, so a change of wording in the load path must be repeated here.
  // In the Pick row Show is readable, and the fault must name Pick. The widths 29.2501 and 0 sit
  // right at the limits: 29.25 is the largest value the message allows, and 0 is already outside.
  const std::vector<Case> cases = {
      {KELGroup::Global, {{Attribute::Show, "yes"}}, Attribute::Show, "\"yes\" is neither true nor false"},
      {KELGroup::Global,
       {{Attribute::Show, "true"}, {Attribute::Pick, "0"}},
       Attribute::Pick,
       "\"0\" is neither true nor false"},
      {KELGroup::Global, {{Attribute::Show, "False"}}, Attribute::Show, "\"False\" is neither true nor false"},
      {KELGroup::Mesh, {{Attribute::Color, "ff00"}}, Attribute::Color, "\"ff00\" is not 2, 6 or 8 hexadecimal digits"},
      {KELGroup::Mesh,
       {{Attribute::Color, "#ff0000"}},
       Attribute::Color,
       "\"#ff0000\" is not 2, 6 or 8 hexadecimal digits"},
      {KELGroup::Mesh,
       {{Attribute::Color, "ff0000807f"}},
       Attribute::Color,
       "\"ff0000807f\" is not 2, 6 or 8 hexadecimal digits"},
      {KELGroup::Line,
       {{Attribute::LineType, "WAVY"}},
       Attribute::LineType,
       "\"WAVY\" is no line type: SOLID, DOTTED, DASHED, DOT-DASHED, PHANTOM, SMALLDOT or JIS-AXIS"},
      {KELGroup::Point,
       {{Attribute::Symbol, "CIRCLE"}},
       Attribute::Symbol,
       "\"CIRCLE\" is no symbol: NOTUSED, CROSS, PLUS, CONCENTRIC, COINCIDENT, FULLCIRCLE, FULLSQUARE, STAR, DOT or "
       "SMALLDOT"},
      {KELGroup::Edge, {{Attribute::Width, "abc"}}, Attribute::Width, "\"abc\" is not a number of millimetres"},
      {KELGroup::Edge, {{Attribute::Width, "0.5mm"}}, Attribute::Width, "\"0.5mm\" is not a number of millimetres"},
      // Past the bounds: the plug-in would take its nearest width, 29 mm or 0.13 mm.
      {KELGroup::Edge,
       {{Attribute::Width, "5000"}},
       Attribute::Width,
       "no line width of the host lies near 5000 mm: a Width is more than 0 and at most 29.25 mm"},
      {KELGroup::Edge,
       {{Attribute::Width, "29.2501"}},
       Attribute::Width,
       "no line width of the host lies near 29.2501 mm: a Width is more than 0 and at most 29.25 mm"},
      {KELGroup::Edge,
       {{Attribute::Width, "0"}},
       Attribute::Width,
       "no line width of the host lies near 0 mm: a Width is more than 0 and at most 29.25 mm"},
      {KELGroup::Edge,
       {{Attribute::Width, "-0.5"}},
       Attribute::Width,
       "no line width of the host lies near -0.5 mm: a Width is more than 0 and at most 29.25 mm"},
      {KELGroup::Mesh, {{Attribute::Width, "0.5"}}, Attribute::Width, "VPMesh has no Width"},
      {KELGroup::Global, {{Attribute::Color, "ff0000"}}, Attribute::Color, "VPGlobal has no Color"},
      {KELGroup::Point, {{Attribute::LineType, "SOLID"}}, Attribute::LineType, "VPPoint has no LineType"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Starts non-empty, so the last check of the loop proves that a refusal clears the octets
    // rather than leaving them untouched.
    std::vector<std::uint8_t> octets = {1};
    const auto error = LoadedOctets(Host.Plugin(), c.Group, TextsOf(c.Texts), octets);
    // Ends the test on a missing fault, since the lines below dereference error.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Attribute, TavexGps::kAttributeNames[static_cast<std::size_t>(c.Which)]);
    EXPECT_EQ(error->Text, c.What);
    EXPECT_EQ(error->Line, 0u);
    EXPECT_TRUE(octets.empty());
  }
}

TEST_F(GroupWordsTest, KeptTextsAreThoseOfTheOctetsAskedFor) {
  TavexGps::GroupWords words(Host.Plugin());
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(OwnedTexts(words.Saved(KELGroup::Mesh, Octets("84 01 ff 00 00"))),
              TextsOf({{Attribute::Color, "ff0000"}}));
    // The same octets as the call before but another group: texts kept for Mesh must not answer
    // for Edge, which has none here. The next call keeps the group and changes the color instead,
    // so both group and octets have to match before kept texts may be used.
    EXPECT_EQ(OwnedTexts(words.Saved(KELGroup::Edge, Octets("84 01 ff 00 00"))), GroupTexts());
    EXPECT_EQ(OwnedTexts(words.Saved(KELGroup::Mesh, Octets("84 01 00 ff 00"))),
              TextsOf({{Attribute::Color, "00ff00"}}));
    // More octets than a place holds: the octets read end where the color does.
    EXPECT_EQ(OwnedTexts(words.Saved(KELGroup::Mesh, Octets("84 01 00 00 ff 00 00 00 00 00 00 00 00 00 00 00 00 00"))),
              TextsOf({{Attribute::Color, "0000ff"}}));
  }
}

}  // namespace
