#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

// The names of line types and point symbols in the graphic-property block, indexed by number.
// Saving writes them and loading reads them from these two tables alone. Each ends with an empty
// entry, which no text matches.

inline constexpr std::array<const char*, 9> KELLineTypeNames = {
    "", "SOLID", "DOTTED", "DASHED", "DOT-DASHED", "PHANTOM", "SMALLDOT", "JIS-AXIS", ""};
inline constexpr std::uint8_t KELFirstLineType = 1;
inline constexpr std::uint8_t KELLastLineType = 7;
inline constexpr std::uint8_t KELDefaultLineType = 1;

inline constexpr std::array<const char*, 11> KELSymbolNames = {
    "NOTUSED", "CROSS", "PLUS", "CONCENTRIC", "COINCIDENT", "FULLCIRCLE", "FULLSQUARE", "STAR", "DOT", "SMALLDOT", ""};
inline constexpr std::uint8_t KELFirstWrittenSymbol = 1;
inline constexpr std::uint8_t KELLastSymbol = 9;
inline constexpr std::uint8_t KELDefaultSymbol = 8;

// The name of a line type, or the empty text for a number that has none.
constexpr const char* KELLineTypeName(std::uint8_t iLineType) {
  return iLineType >= KELFirstLineType && iLineType <= KELLastLineType ? KELLineTypeNames[iLineType] : "";
}

// The six property groups, by the names the host stores them under and the loader receives.
enum class KELGroup : std::uint8_t { Global, Mesh, Edge, Line, Point, Asm };
inline constexpr std::array<const char*, 6> KELGroupNames = {"VPGlobal", "VPMesh",  "VPEdge",
                                                             "VPLine",   "VPPoint", "VPAsm"};

// A table's names as views, whose lengths are known when compiling.
template <std::size_t N>
constexpr std::array<std::string_view, N> KELNameViews(const std::array<const char*, N>& iNames) {
  std::array<std::string_view, N> views{};
  for (std::size_t n = 0; n < N; ++n) views[n] = iNames[n];
  return views;
}

inline constexpr auto KELGroupNameViews = KELNameViews(KELGroupNames);
inline constexpr auto KELLineTypeNameViews = KELNameViews(KELLineTypeNames);
inline constexpr auto KELSymbolNameViews = KELNameViews(KELSymbolNames);

// Exact, case-sensitive equality with a constant name. Inlined with the name's length a
// constant, it is a test of the length and a few loads, not a walk over the text.
inline bool KELIsName(std::string_view iText, std::string_view iName) {
  return iText.size() == iName.size() && std::memcmp(iText.data(), iName.data(), iName.size()) == 0;
}

template <const auto& Names, std::size_t First, std::size_t... Offset>
std::uint8_t KELLookUpNameAmong(std::string_view iText, std::uint8_t iFallback, std::index_sequence<Offset...>) {
  std::uint8_t number = iFallback;
  // One comparison per name, each of a length known when compiling; the first that holds ends it.
  static_cast<void>(((KELIsName(iText, Names[First + Offset]) && (number = First + Offset, true)) || ...));
  return number;
}

// The number of the name that iText is among Names[First..Last], or iFallback.
template <const auto& Names, std::size_t First, std::size_t Last>
std::uint8_t KELLookUpName(std::string_view iText, std::uint8_t iFallback) {
  return KELLookUpNameAmong<Names, First>(iText, iFallback, std::make_index_sequence<Last - First + 1>());
}

// The group named iName, if it is one.
inline std::optional<KELGroup> KELFindGroup(std::string_view iName) {
  constexpr std::uint8_t kNoGroup = KELGroupNames.size();
  const std::uint8_t group = KELLookUpName<KELGroupNameViews, 0, KELGroupNames.size() - 1>(iName, kNoGroup);
  if (group == kNoGroup) return std::nullopt;
  return static_cast<KELGroup>(group);
}

// The attributes of the block's elements, written by saving and asked for by loading.
inline constexpr const char* KELShowAttribute = "Show";
inline constexpr const char* KELPickAttribute = "Pick";
inline constexpr const char* KELColorAttribute = "Color";
inline constexpr const char* KELLineTypeAttribute = "LineType";
inline constexpr const char* KELWidthAttribute = "Width";
inline constexpr const char* KELSymbolAttribute = "Symbol";
