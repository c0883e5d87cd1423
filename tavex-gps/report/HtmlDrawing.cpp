/*
 * Writes colours, line samples and point symbols as inline SVG, each function appending to the
 * string it is given. AppendDrawingDefinitions puts the checkerboard and the symbol glyphs on the
 * page under fixed ids; symbols and swatches with alpha only point at those ids, so a page without
 * the definitions would show nothing in their place. Line samples are complete in themselves and
 * take their dashes from kLinePatterns. Nothing is remembered from one call to the next.
 */
#include "report/HtmlDrawing.h"

#include <algorithm>
#include <string_view>

#include "KELTavexNames.h"
#include "io/WrittenNumber.h"
#include "listing/ListingFormat.h"

namespace TavexGps {

namespace {

// Each glyph is drawn in a 16 by 16 box centred on the point, in the colour of the text around it.
struct SymbolGlyph {
  // AppendSymbolId turns this number into the id that the glyph is found by.
  std::uint8_t Symbol;
  // SVG elements around the point at 0,0. They inherit kStroke from the group that holds them,
  // except where they set a fill or stroke of their own.
  const char* Shapes;
};
// Starts with a space because it is appended directly after the closing quote of the group's id.
constexpr const char* kStroke = R"( fill="none" stroke="currentColor" stroke-width="1.6" stroke-linecap="round")";
constexpr std::array<SymbolGlyph, 10> kSymbolGlyphs = {{
    {0,
     R"(<rect x="-6" y="-6" width="12" height="12" fill="none" stroke="currentColor" stroke-width="0.8" stroke-dasharray="2 2"/>)"},
    {1, R"(<path d="M-5-5L5 5M-5 5L5-5"/>)"},
    {2, R"(<path d="M-6 0H6M0-6V6"/>)"},
    {3, R"(<circle r="6"/><circle r="2.8"/>)"},
    {4, R"(<circle r="5"/><path d="M-7 0H7M0-7V7"/>)"},
    {5, R"(<circle r="5.5" fill="currentColor" stroke="none"/>)"},
    {6, R"(<rect x="-5" y="-5" width="10" height="10" fill="currentColor" stroke="none"/>)"},
    {7, R"(<path d="M0-6.5V6.5M-5.6-3.25L5.6 3.25M-5.6 3.25L5.6-3.25"/>)"},
    {8, R"(<circle r="2.2" fill="currentColor" stroke="none"/>)"},
    {9, R"(<circle r="1.1" fill="currentColor" stroke="none"/>)"},
}};
// Only the count is compared: the numbers themselves must be kept at 0 to KELLastSymbol, each
// once, or a symbol would refer to an id that is not on the page.
static_assert(kSymbolGlyphs.size() == KELLastSymbol + 1, "a glyph for every named symbol");
// Written into a group without kStroke, so both shapes carry their whole fill and stroke
// themselves.
constexpr const char* kUnnamedSymbolGlyph =
    R"(<rect x="-6" y="-6" width="12" height="12" fill="none" stroke="currentColor" stroke-width="0.8"/>)"
    R"(<path d="M-2.2-2.2A2.3 2.3 0 1 1 0.6 0.2L0 0.8V2M0 3.6V4.4" fill="none" stroke="currentColor" stroke-width="1.3"/>)";

// Gives the id to the definition as well as to the reference in AppendSymbol, so that the two
// match. With ten named symbols, 9 becomes symbol-9, while 10 and everything above share
// symbol-unnamed.
void AppendSymbolId(std::string& oText, std::uint8_t iSymbol) {
  if (iSymbol > KELLastSymbol) {
    oText.append("symbol-unnamed");
    return;
  }
  oText.append("symbol-");
  AppendNumber(oText, iSymbol);
}

}  // namespace

void AppendColourText(std::string& oText, const GroupColour& iColour) {
  oText.push_back('#');
  AppendHexOctet(oText, iColour.Red);
  AppendHexOctet(oText, iColour.Green);
  AppendHexOctet(oText, iColour.Blue);
  // The flag decides, not the value: an alpha of 0 that was given is still written.
  if (iColour.HasAlpha) AppendHexOctet(oText, iColour.Alpha);
}

void AppendDrawingDefinitions(std::string& oText) {
  // Not display:none, under which browsers draw no pattern that refers to it.
  oText.append(R"(<svg class="definitions" width="0" height="0" aria-hidden="true"><defs>)"
               R"(<pattern id="checker" width="8" height="8" patternUnits="userSpaceOnUse">)"
               R"(<rect width="8" height="8" fill="#ffffff"/><rect width="4" height="4" fill="#c8c8c8"/>)"
               R"(<rect x="4" y="4" width="4" height="4" fill="#c8c8c8"/></pattern>)");
  for (const SymbolGlyph& glyph : kSymbolGlyphs) {
    oText.append(R"(<g id=")");
    AppendSymbolId(oText, glyph.Symbol);
    oText.append("\"");
    oText.append(kStroke);
    oText.append(">");
    oText.append(glyph.Shapes);
    oText.append("</g>");
  }
  // Spelled out here and again in AppendSymbolId; the two must stay the same.
  oText.append(R"(<g id="symbol-unnamed">)");
  oText.append(kUnnamedSymbolGlyph);
  oText.append("</g></defs></svg>\n");
}

void AppendSwatch(std::string& oText, const GroupColour& iColour, int iWidth, int iHeight) {
  // Rounded down; the right part takes iWidth - half, so an odd width leaves no gap: 33 pixels
  // become 16 and 17.
  const int half = iWidth / 2;
  // Fills with iColourFill when there is one, and reads iFill only when it is null, so one of the
  // two must be given.
  const auto appendRect = [&](int iX, int iRectWidth, const char* iFill, const GroupColour* iColourFill) {
    oText.append(R"(<rect x=")");
    AppendNumber(oText, iX);
    oText.append(R"(" width=")");
    AppendNumber(oText, iRectWidth);
    oText.append(R"(" height=")");
    AppendNumber(oText, iHeight);
    oText.append(R"(" fill=")");
    if (iColourFill != nullptr) {
      AppendColourText(oText, *iColourFill);
    } else {
      oText.append(iFill);
    }
    oText.append(R"("/>)");
  };
  oText.append(R"(<svg class="swatch" width=")");
  AppendNumber(oText, iWidth);
  oText.append(R"(" height=")");
  AppendNumber(oText, iHeight);
  oText.append(R"(" role="img" aria-label=")");
  AppendColourText(oText, iColour);
  oText.append(R"(">)");
  // Without the flag AppendColourText leaves the alpha digits out, and the exact colour is drawn.
  GroupColour opaque = iColour;
  opaque.HasAlpha = false;
  if (!iColour.HasAlpha) {
    appendRect(0, iWidth, nullptr, &opaque);
  } else {
    appendRect(0, half, nullptr, &opaque);
    // The checkerboard comes first, because SVG paints in document order and the translucent
    // colour has to lie over it.
    appendRect(half, iWidth - half, "url(#checker)", nullptr);
    appendRect(half, iWidth - half, nullptr, &iColour);
  }
  // A frame, so that a colour close to the page's shows its edge; the inside stays the colour.
  oText.append(R"(<rect x="0.5" y="0.5" width=")");
  // A one-pixel stroke is centred on its path: starting at 0.5 and one pixel shorter, it covers
  // the outermost row of pixels without being cut off at the edge.
  AppendNumber(oText, iWidth - 1);
  oText.append(R"(" height=")");
  AppendNumber(oText, iHeight - 1);
  oText.append(R"(" fill="none" stroke="#7a7a7a"/></svg>)");
}

void AppendLineSample(std::string& oText, std::uint8_t iLineType, float iWidthMm, int iLength, float iMaxWidthMm) {
  const float width = std::min(iWidthMm, iMaxWidthMm);
  // Leaves a millimetre above and below the line, and at least 4 mm in all: a 0.25 mm line gets a
  // height of 4 and lies at 2, a 5 mm line a height of 7 and lies at 3.5.
  const float height = std::max(width + 2.0F, 4.0F);
  oText.append(R"(<svg class="line" width=")");
  AppendNumber(oText, iLength);
  oText.append(R"(mm" height=")");
  AppendNumber(oText, height);
  oText.append(R"(mm" viewBox="0 0 )");
  // The view box repeats the size given in millimetres, so one unit inside the drawing is one
  // millimetre and widths can be written as they are.
  AppendNumber(oText, iLength);
  oText.push_back(' ');
  AppendNumber(oText, height);
  oText.append(R"(" aria-hidden="true"><line x1="0" x2=")");
  AppendNumber(oText, iLength);
  oText.append(R"(" y1=")");
  AppendNumber(oText, height / 2);
  oText.append(R"(" y2=")");
  AppendNumber(oText, height / 2);
  oText.append(R"(" stroke="currentColor")");
  if (width > 0) {
    oText.append(R"( stroke-width=")");
    AppendNumber(oText, width);
    oText.push_back('"');
  } else {
    // A stroke width of 0 would draw nothing. This one is exempt from the view box's scale, so it
    // stays one pixel instead of becoming one millimetre.
    oText.append(R"( stroke-width="1" vector-effect="non-scaling-stroke")");
  }
  const auto pattern = std::find_if(kLinePatterns.begin(), kLinePatterns.end(),
                                    [&](const LinePattern& iPattern) { return iPattern.LineType == iLineType; });
  // A line type missing from the table and one with no dashes both get no dash attribute, which
  // SVG draws as a solid line.
  if (pattern != kLinePatterns.end() && pattern->Count > 0) {
    // Never shrinks the pattern: at 0.25 mm the factor stays 1, while at 2 mm it is 4, and dashes
    // of 4 and 2 become 16 and 8.
    const float stretch = std::max(1.0F, width / kPatternWidthMm);
    oText.append(R"( stroke-dasharray=")");
    for (std::size_t i = 0; i < pattern->Count; ++i) {
      if (i > 0) oText.push_back(' ');
      AppendNumber(oText, pattern->Dashes[i] * stretch);
    }
    oText.push_back('"');
  }
  oText.append("/></svg>");
}

void AppendSymbol(std::string& oText, std::uint8_t iSymbol, int iSize) {
  oText.append(R"(<svg class="symbol" width=")");
  AppendNumber(oText, iSize);
  oText.append(R"(" height=")");
  AppendNumber(oText, iSize);
  // The view box puts 0,0 in the middle, where the glyphs are centred, and scales their 16 units
  // to iSize: at 32 pixels a glyph is drawn twice as large.
  oText.append(R"(" viewBox="-8 -8 16 16" aria-hidden="true"><use href="#)");
  AppendSymbolId(oText, iSymbol);
  oText.append(R"("/></svg>)");
}

}  // namespace TavexGps
