/*
 * Turns blocks into the finished rows of the page's object table, as text that the page later
 * inserts unchanged. Add writes the number, id and flags of a block, then one cell for each group
 * from index 1 on through AppendGroup, which draws a line or a symbol where the group has one and
 * then the colour. The rows refer to the caller's width table instead of copying it, so that table
 * must outlive them. The three text functions at the top serve the page's other sections as well,
 * so a line type or symbol reads the same everywhere.
 */
#include "report/ReportObjects.h"

#include "StandInHost.h"
#include "io/WrittenNumber.h"
#include "listing/ListingFormat.h"
#include "report/HtmlText.h"

namespace TavexGps {

namespace {

using Record = KELGraphicPropertyValues;

// What the table draws at most: a row of lines each as wide as the thickest would be unreadable,
// and the Curves section draws every width as it is.
constexpr float kRowMaxWidthMm = 2.0F;
// In millimetres, unlike the swatch and symbol sizes below, which are pixels.
constexpr int kRowLineLength = 20;
constexpr int kRowSwatchWidth = 32;
constexpr int kRowSwatchHeight = 16;
constexpr int kRowSymbolSize = 18;

}  // namespace

void AppendWidthText(std::string& oText, const std::array<float, 256>& iWidths, std::size_t iThickness) {
  // Callers pass ReportTally::kNotGiven for a missing thickness, so that value must lie above 255
  // to end up here and not in the table.
  if (iThickness >= iWidths.size()) {
    oText.append("width not given");
    return;
  }
  std::array<char, StandIn::kNumberTextCapacity> text;
  oText.append(StandIn::NumberText(static_cast<double>(iWidths[iThickness]), text));
  oText.append(" mm");
}

void AppendLineTypeText(std::string& oText, std::size_t iLineType) {
  // Tested before the cast below, which would otherwise turn 300 into 44 and name the wrong line
  // type.
  if (iLineType > 255) {
    oText.append("line type not given");
  } else if (const char* name = KELLineTypeName(static_cast<std::uint8_t>(iLineType)); *name != '\0') {
    oText.append(name);
  } else {
    oText.append("line type ");
    AppendNumber(oText, iLineType);
    oText.append(" (no name)");
  }
}

void AppendSymbolText(std::string& oText, std::uint8_t iSymbol) {
  // The names are indexed directly, so the bound has to be tested first.
  if (iSymbol <= KELLastSymbol) {
    oText.append(KELSymbolNames[iSymbol]);
  } else {
    oText.append("symbol ");
    AppendNumber(oText, iSymbol);
    oText.append(" (no name)");
  }
}

void ReportObjectRows::Add(const ReportBlock& iBlock) {
  // A block past the limit leaves no trace here. The page works out how many were left out from
  // the tally's count of blocks less ShownCount.
  if (ShownCount >= MaxRows) return;
  ++ShownCount;
  const bool hidden = iBlock.Hidden();
  Rows.append(hidden ? R"(<tr class="hidden-object"><td class="number">)" : R"(<tr><td class="number">)");
  AppendCount(Rows, iBlock.Number);
  Rows.append(R"(</td><td class="id">)");
  // The id comes from the document and may hold characters that mean something in HTML.
  AppendHtmlEscaped(Rows, iBlock.Id);
  Rows.append(R"(</td><td class="flags">)");
  if (hidden) Rows.append(R"(<span class="badge hidden">hidden</span>)");
  if (iBlock.Unpickable()) Rows.append(R"(<span class="badge unpickable">not pickable</span>)");
  if (iBlock.UnknownElements > 0) {
    Rows.append(R"(<span class="badge unknown">)");
    AppendCount(Rows, iBlock.UnknownElements);
    Rows.append(iBlock.UnknownElements == 1 ? " unknown element</span>" : " unknown elements</span>");
  }
  if (!iBlock.NewObject) Rows.append(R"(<span class="badge unknown">same object as before</span>)");
  Rows.append("</td>");
  // Group 0 gets no column. The heading row in AppendObjects runs over the same range, and both
  // must change together or the cells stand under the wrong names.
  for (std::size_t group = 1; group < kGroupCount; ++group) AppendGroup(static_cast<KELGroup>(group), iBlock);
  Rows.append("</tr>\n");
}

void ReportObjectRows::AppendGroup(KELGroup iGroup, const ReportBlock& iBlock) {
  const auto index = static_cast<std::size_t>(iGroup);
  Rows.append("<td>");
  // A group the block does not have leaves its cell empty; one it has but whose record is null
  // gets a note below, so that the two can be told apart.
  if (!iBlock.Has[index]) {
    Rows.append("</td>");
    return;
  }
  const Record* record = iBlock.Group(iGroup);
  if (record == nullptr) {
    Rows.append(R"(<span class="note">cannot be decoded</span></td>)");
    return;
  }
  switch (iGroup) {
    case KELGroup::Edge:
    case KELGroup::Line:
    case KELGroup::Asm: AppendCurve(*record); break;
    case KELGroup::Point:
      Rows.append(R"(<div class="item">)");
      // The mask is not asked: a point group without HasSymbol shows whatever its Symbol field
      // holds.
      AppendSymbol(Rows, record->Symbol, kRowSymbolSize);
      Rows.append("<span>");
      AppendSymbolText(Rows, record->Symbol);
      Rows.append("</span></div>");
      break;
    case KELGroup::Global:
    case KELGroup::Mesh: break;
  }
  // Reached for each decoded group, so the colour stands below the line or symbol in the same
  // cell, and alone for Global and Mesh.
  AppendColour(*record);
  Rows.append("</td>");
}

void ReportObjectRows::AppendCurve(const Record& iRecord) {
  const bool hasLineType = (iRecord.Mask & Record::HasLineType) != 0;
  const bool hasThickness = (iRecord.Mask & Record::HasThickness) != 0;
  // With neither given, no line is drawn, and AppendColour says what the cell shows instead.
  if (!hasLineType && !hasThickness) return;
  const std::size_t lineType = hasLineType ? iRecord.LineType : ReportTally::kNotGiven;
  const std::size_t thickness = hasThickness ? iRecord.Thickness : ReportTally::kNotGiven;
  Rows.append(R"(<div class="item">)");
  // The sample falls back on the default line type and on 0.25 mm, while the text beside it says
  // that the value is not given. A width above kRowMaxWidthMm differs as well: 5 mm is drawn as 2
  // mm but written as 5 mm.
  AppendLineSample(Rows, hasLineType ? iRecord.LineType : KELDefaultLineType,
                   hasThickness ? Widths[iRecord.Thickness] : kPatternWidthMm / 2, kRowLineLength, kRowMaxWidthMm);
  Rows.append("<span>");
  AppendLineTypeText(Rows, lineType);
  Rows.append(", ");
  AppendWidthText(Rows, Widths, thickness);
  Rows.append("</span></div>");
}

void ReportObjectRows::AppendColour(const Record& iRecord) {
  GroupColour colour;
  if (ColourOf(iRecord, colour)) {
    Rows.append(R"(<div class="item">)");
    AppendSwatch(Rows, colour, kRowSwatchWidth, kRowSwatchHeight);
    Rows.append("<code>");
    AppendColourText(Rows, colour);
    Rows.append("</code></div>");
  } else if ((iRecord.Mask & Record::HasAlpha) != 0) {
    // Alpha by itself makes no colour to draw, so only its value is written.
    Rows.append(R"(<div class="item"><span class="note">alpha )");
    AppendHexOctet(Rows, iRecord.Alpha);
    // Written only when the mask has no line type, thickness or symbol either. A group with, say,
    // just a thickness gets nothing here, since AppendCurve has already filled the cell.
    Rows.append(", no colour</span></div>");
  } else if ((iRecord.Mask & (Record::HasLineType | Record::HasThickness | Record::HasSymbol)) == 0) {
    Rows.append(R"(<span class="note">nothing given</span>)");
  }
}

}  // namespace TavexGps
