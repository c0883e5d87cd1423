#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace TavexGps {

// The drawings of a report page, as inline SVG: colour swatches, line samples and point symbols.
// Each refers to the shared definitions, which the page holds once, before the first drawing.

// A colour as a group's record holds it: red, green and blue, and alpha only where it is given.
struct GroupColour {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  std::uint8_t Alpha = 0;
  bool HasAlpha = false;
};

// "#rrggbb", or "#rrggbbaa" when alpha is given.
void AppendColourText(std::string& oText, const GroupColour& iColour);

// The checkerboard under translucent colours and the glyph of each point symbol, in an SVG element
// that takes no room.
void AppendDrawingDefinitions(std::string& oText);

// A swatch of iWidth by iHeight pixels. Its left half is the colour at full opacity and exact;
// with alpha, its right half is the colour as given, over a checkerboard.
void AppendSwatch(std::string& oText, const GroupColour& iColour, int iWidth, int iHeight);

// A line iLength millimetres long in the dash pattern of iLineType (any number; a line type without
// a name is drawn solid) at iWidthMm millimetres, a width of 0 as the thinnest line the screen or
// printer draws. The width drawn is at most iMaxWidthMm.
void AppendLineSample(std::string& oText, std::uint8_t iLineType, float iWidthMm, int iLength, float iMaxWidthMm);

// The glyph of point symbol iSymbol (any number; one without a name is drawn as a question mark),
// iSize pixels square.
void AppendSymbol(std::string& oText, std::uint8_t iSymbol, int iSize);

// How each named line type is drawn: its dashes and gaps in millimetres, alternately, for lines
// up to kPatternWidthMm wide; wider lines stretch the pattern in proportion to their width.
struct LinePattern {
  std::uint8_t LineType;
  std::size_t Count;  // of dashes and gaps; 0 for a solid line
  std::array<float, 6> Dashes;
  const char* Looks;  // in words
};
inline constexpr float kPatternWidthMm = 0.5F;
inline constexpr std::array<LinePattern, 7> kLinePatterns = {{
    {1, 0, {}, "continuous"},
    {2, 2, {0.3F, 1.2F}, "dots"},
    {3, 2, {4, 2}, "dashes"},
    {4, 4, {6, 1.5F, 0.3F, 1.5F}, "long dash, dot"},
    {5, 6, {8, 1.5F, 0.3F, 1.5F, 0.3F, 1.5F}, "long dash, two dots"},
    {6, 2, {0.15F, 0.6F}, "fine dots, close together"},
    {7, 4, {10, 1.5F, 2, 1.5F}, "long dash, short dash (a centre line)"},
}};
static_assert(kLinePatterns.size() == 7 && kLinePatterns.back().LineType == 7, "one pattern per named line type");

}  // namespace TavexGps
