#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The names of line types and point symbols in the graphic-property block, indexed by number.
// Saving writes them and loading reads them from these two tables alone. Each ends with an empty
// entry, which no text matches.

inline constexpr std::array<const char*, 9> KELLineTypeNames = {
    "", "SOLID", "DOTTED", "DASHED", "DOT-DASHED", "PHANTOM", "SMALLDOT", "JIS-AXIS", ""};
inline constexpr std::uint8_t KELFirstLineType = 1;
inline constexpr std::uint8_t KELLastLineType = 7;
inline constexpr std::uint8_t KELDefaultLineType = 1;

inline constexpr std::array<const char*, 11> KELSymbolNames = {
    "NOTUSED", "CROSS", "PLUS", "CONCENTRIC", "COINCIDENT", "FULLCIRCLE",
    "FULLSQUARE", "STAR", "DOT", "SMALLDOT", ""};
inline constexpr std::uint8_t KELFirstWrittenSymbol = 1;
inline constexpr std::uint8_t KELLastSymbol = 9;
inline constexpr std::uint8_t KELDefaultSymbol = 8;

// The name of a line type, or the empty text for a number that has none.
constexpr const char* KELLineTypeName(std::uint8_t iLineType) {
  return iLineType >= KELFirstLineType && iLineType <= KELLastLineType ? KELLineTypeNames[iLineType] : "";
}

// The six property groups, by the names the host stores them under and the loader receives.
enum class KELGroup : std::uint8_t { Global, Mesh, Edge, Line, Point, Asm };
inline constexpr std::array<const char*, 6> KELGroupNames = {"VPGlobal", "VPMesh", "VPEdge",
                                                             "VPLine",   "VPPoint", "VPAsm"};
