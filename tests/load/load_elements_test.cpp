// Each element of a graphic-property block, read and defined on a freshly reset plug-in: the
// attributes it is given against the octet sequence it defines under its name.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "LoadCase.h"
#include "PluginUnderTest.h"

namespace {

using namespace std::string_view_literals;

// Widths of the host's default table that the cases name (number: millimetres).
constexpr const char* kWidthOf4 = "0.35";
constexpr const char* kWidthOf5 = "0.5";
constexpr const char* kWidthOf63 = "29";

// Attribute texts a megabyte long.
const std::string kMegabyteOfF(std::size_t{1} << 20, 'f');
const std::string kMegabyteOfNines(std::size_t{1} << 20, '9');
const std::string kWidthOf4InAMegabyte = kWidthOf4 + std::string(std::size_t{1} << 20, '0');

const std::vector<LoadCase> kGlobalCases = {
    {"VPGlobal", {}, "84 00 00"},
    {"VPGlobal", {{"Show", ""}, {"Pick", ""}}, "84 00 00"},
    {"VPGlobal", {{"Show", "false"}}, "84 09 00"},
    {"VPGlobal", {{"Show", "true"}}, "84 01 00"},
    {"VPGlobal", {{"Pick", "false"}}, "84 22 00"},
    {"VPGlobal", {{"Pick", "true"}}, "84 02 00"},
    {"VPGlobal", {{"Show", "false"}, {"Pick", "false"}}, "84 2b 00"},
    {"VPGlobal", {{"Show", "true"}, {"Pick", "false"}}, "84 23 00"},
    {"VPGlobal", {{"Show", "yes"}, {"Pick", "0"}}, "84 03 00"},
    // Only the exact text "false" hides or pins; anything else that is not empty means true.
    {"VPGlobal", {{"Show", "FALSE"}, {"Pick", "False"}}, "84 03 00"},
    {"VPGlobal", {{"Show", "false "}, {"Pick", " false"}}, "84 03 00"},
    {"VPGlobal", {{"Show", "no"}, {"Pick", "off"}}, "84 03 00"},
    {"VPGlobal", {{"Show", "\xc3\xa9"}, {"Pick", "#"}}, "84 03 00"},
    {"VPGlobal", {{"Show", kMegabyteOfF}, {"Pick", kMegabyteOfF}}, "84 03 00"},
    // Attribute names are matched exactly, and a global element reads no element attribute.
    {"VPGlobal", {{"show", "false"}, {"PICK", "false"}}, "84 00 00"},
    {"VPGlobal", {{"Color", "ff0000"}, {"LineType", "DOTTED"}, {"Symbol", "STAR"}}, "84 00 00"},
};

const std::vector<LoadCase> kColorCases = {
    {"VPMesh", {}, "84 00"},
    {"VPMesh", {{"Color", ""}}, "84 00"},
    {"VPMesh", {{"Color", "ff000080"}}, "84 03 ff 00 00 80"},
    {"VPMesh", {{"Color", "12AbEf"}}, "84 01 12 ab ef"},
    {"VPMesh", {{"Color", "0A0B0C0D"}}, "84 03 0a 0b 0c 0d"},
    {"VPMesh", {{"Color", "80"}}, "84 02 80"},
    // The second pair fails on its second character or its first; the third meets the end.
    {"VPMesh", {{"Color", "801"}}, "84 02 80"},
    {"VPMesh", {{"Color", "80x"}}, "84 02 80"},
    {"VPMesh", {{"Color", "80 "}}, "84 02 80"},
    // The third pair starts past the character on which the second failed, its first or its second.
    {"VPMesh", {{"Color", "80x12"}}, "84 00"},
    {"VPMesh", {{"Color", "801x23"}}, "84 00"},
    {"VPMesh", {{"Color", "80xy12"}}, "84 02 80"},
    {"VPMesh", {{"Color", "8"}}, "84 00"},
    {"VPMesh", {{"Color", "ff00"}}, "84 00"},
    {"VPMesh", {{"Color", "ff000"}}, "84 00"},
    {"VPMesh", {{"Color", "ff00008"}}, "84 01 ff 00 00"},
    {"VPMesh", {{"Color", "ff0000 80"}}, "84 01 ff 00 00"},
    {"VPMesh", {{"Color", "ff00008x"}}, "84 01 ff 00 00"},
    {"VPMesh", {{"Color", "ff0000807f"}}, "84 03 ff 00 00 80"},
    {"VPMesh", {{"Color", "#ff0000"}}, "84 00"},
    {"VPMesh", {{"Color", "ff 00 00"}}, "84 00"},
    // A failed pair resumes after the characters it examined: "x" fails alone, "80" then reads.
    {"VPMesh", {{"Color", "x80"}}, "84 00"},
    {"VPMesh", {{"Color", "0x123456"}}, "84 00"},
    {"VPMesh", {{"Color", "-1"}}, "84 00"},
    // Signs are no digits: two pairs fail, the third reads "80", which gives nothing.
    {"VPMesh", {{"Color", "+-80"}}, "84 00"},
    {"VPMesh", {{"Color", kMegabyteOfF}}, "84 03 ff ff ff ff"},
    {"VPMesh", {{"Color", "\xc3\xa9\xc3\xa9\xc3\xa9"}}, "84 00"},
    // The narrow text ends at a NUL: what follows it is never read.
    {"VPMesh", {{"Color", "ff\0ff00"sv}}, "84 02 ff"},
    {"VPMesh", {{"color", "ff0000"}}, "84 00"},
    {"VPMesh",
     {{"Color", "ff0000"}, {"LineType", "DOTTED"}, {"Width", kWidthOf4}, {"Symbol", "STAR"}},
     "84 01 ff 00 00"},
};

const std::vector<LoadCase> kCurveCases = {
    {"VPLine", {}, "84 08 01"},
    {"VPEdge", {{"LineType", "SOLID"}}, "84 08 01"},
    {"VPEdge", {{"LineType", "DOTTED"}}, "84 08 02"},
    {"VPEdge", {{"LineType", "DASHED"}}, "84 08 03"},
    {"VPEdge", {{"LineType", "DOT-DASHED"}}, "84 08 04"},
    {"VPEdge", {{"LineType", "PHANTOM"}}, "84 08 05"},
    {"VPEdge", {{"LineType", "SMALLDOT"}}, "84 08 06"},
    {"VPEdge", {{"LineType", "JIS-AXIS"}}, "84 08 07"},
    // Any text that is not exactly a line-type name is SOLID, and the bit is set all the same.
    {"VPLine", {{"LineType", ""}}, "84 08 01"},
    {"VPLine", {{"LineType", "WAVY"}}, "84 08 01"},
    {"VPLine", {{"LineType", "dashed"}}, "84 08 01"},
    {"VPLine", {{"LineType", "DASHED "}}, "84 08 01"},
    {"VPLine", {{"LineType", "DOT_DASHED"}}, "84 08 01"},
    {"VPLine", {{"LineType", "DOT"}}, "84 08 01"},
    {"VPLine", {{"LineType", "3"}}, "84 08 01"},
    {"VPLine", {{"LineType", "DASHED\xc2\xa0"}}, "84 08 01"},
    {"VPLine", {{"LineType", kMegabyteOfF}}, "84 08 01"},
    {"VPLine", {{"Color", "ff0000"}, {"LineType", "DOTTED"}}, "84 09 ff 00 00 02"},
    {"VPLine", {{"Color", "80"}}, "84 0a 80 01"},
    {"VPEdge", {{"Color", "0080ff"}, {"LineType", "DOTTED"}, {"Width", kWidthOf5}}, "84 19 00 80 ff 02 05"},
    {"VPLine", {{"LineType", "DASHED"}, {"Width", kWidthOf4}}, "84 18 03 04"},
    {"VPLine", {{"LineType", "DASHED"}, {"Width", ""}}, "84 08 03"},
    {"VPLine", {{"Width", "0.36"}}, "84 18 01 04"},
    // The hairline width of number 0 (and of the numbers above 63) is the nearest number from 1.
    {"VPLine", {{"Width", "0"}}, "84 18 01 01"},
    {"VPLine", {{"Width", "-970"}}, "84 18 01 01"},
    {"VPLine", {{"Width", kWidthOf63}}, "84 18 01 3f"},
    {"VPLine", {{"Width", "1028.9"}}, "84 18 01 3f"},
    // 1000 mm or farther from every width, no number, or a decimal comma: no thickness.
    {"VPLine", {{"Width", "1029"}}, "84 08 01"},
    {"VPLine", {{"Width", "0,35"}}, "84 08 01"},
    {"VPLine", {{"Width", "wide"}}, "84 08 01"},
    {"VPLine", {{"Width", "nan"}}, "84 08 01"},
    {"VPLine", {{"Width", "inf"}}, "84 08 01"},
    {"VPLine", {{"Width", "1e999"}}, "84 08 01"},
    {"VPLine", {{"Width", kMegabyteOfNines}}, "84 08 01"},
    {"VPLine", {{"Width", kWidthOf4InAMegabyte}}, "84 18 01 04"},
    {"VPEdge", {{"Symbol", "STAR"}, {"Show", "false"}}, "84 08 01"},
};

const std::vector<LoadCase> kPointCases = {
    {"VPPoint", {}, "84 04 08"},
    {"VPPoint", {{"Symbol", "NOTUSED"}}, "84 04 00"},
    {"VPPoint", {{"Symbol", "CROSS"}}, "84 04 01"},
    {"VPPoint", {{"Symbol", "PLUS"}}, "84 04 02"},
    {"VPPoint", {{"Symbol", "CONCENTRIC"}}, "84 04 03"},
    {"VPPoint", {{"Symbol", "COINCIDENT"}}, "84 04 04"},
    {"VPPoint", {{"Symbol", "FULLCIRCLE"}}, "84 04 05"},
    {"VPPoint", {{"Symbol", "FULLSQUARE"}}, "84 04 06"},
    {"VPPoint", {{"Symbol", "STAR"}}, "84 04 07"},
    {"VPPoint", {{"Symbol", "DOT"}}, "84 04 08"},
    {"VPPoint", {{"Symbol", "SMALLDOT"}}, "84 04 09"},
    // Any text that is not exactly a symbol name is DOT.
    {"VPPoint", {{"Symbol", ""}}, "84 04 08"},
    {"VPPoint", {{"Symbol", "CIRCLE"}}, "84 04 08"},
    {"VPPoint", {{"Symbol", "star"}}, "84 04 08"},
    {"VPPoint", {{"Symbol", "STAR "}}, "84 04 08"},
    {"VPPoint", {{"Symbol", "SOLID"}}, "84 04 08"},
    {"VPPoint", {{"Symbol", "7"}}, "84 04 08"},
    {"VPPoint", {{"Symbol", "STAR\xc2\xa0"}}, "84 04 08"},
    {"VPPoint", {{"Symbol", kMegabyteOfF}}, "84 04 08"},
    {"VPPoint", {{"Symbol", "STAR"}, {"Color", "00ff00"}}, "84 05 00 ff 00 07"},
    // Reading takes a point's alpha, which saving never writes.
    {"VPPoint", {{"Color", "ff000080"}}, "84 07 ff 00 00 80 08"},
    {"VPPoint", {{"Color", "80"}}, "84 06 80 08"},
    {"VPPoint", {{"LineType", "DASHED"}, {"Width", kWidthOf4}}, "84 04 08"},
};

const std::vector<LoadCase> kAsmCases = {
    {"VPAsm", {}, "84 28 01 08"},
    {"VPAsm", {{"LineType", "DOTTED"}}, "84 28 02 08"},
    {"VPAsm", {{"Color", "ff000080"}, {"LineType", "PHANTOM"}}, "84 2b ff 00 00 80 05 0b"},
    {"VPAsm", {{"Color", "ffff00"}, {"LineType", "DASHED"}}, "84 29 ff ff 00 03 09"},
    {"VPAsm", {{"Color", "80"}, {"LineType", "DASHED"}, {"Width", kWidthOf4}}, "84 3a 80 03 04 1a"},
    {"VPAsm", {{"Color", "nothing"}, {"Width", "far"}}, "84 28 01 08"},
    {"VPAsm", {{"Symbol", "STAR"}}, "84 28 01 08"},
};

class LoadElement : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadElement, DefinesTheOctetsOfItsAttributes) {
  PluginUnderTest plugin;
  ExpectDefines(plugin, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Global, LoadElement, testing::ValuesIn(kGlobalCases));
INSTANTIATE_TEST_SUITE_P(Color, LoadElement, testing::ValuesIn(kColorCases));
INSTANTIATE_TEST_SUITE_P(Curve, LoadElement, testing::ValuesIn(kCurveCases));
INSTANTIATE_TEST_SUITE_P(Point, LoadElement, testing::ValuesIn(kPointCases));
INSTANTIATE_TEST_SUITE_P(Asm, LoadElement, testing::ValuesIn(kAsmCases));

}  // namespace
