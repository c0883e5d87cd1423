/*
 * Puts the whole report together as one HTML page with its styles and drawings inline.
 * AppendReportPage writes the head, the shared SVG definitions and the navigation, then calls one
 * function for each section, in the order of the navigation links. The figures come from the
 * tally, which must be complete by then, and the object rows arrive as finished HTML. Each section
 * function opens its element through AppendHeading and has to close it itself, also where it
 * returns early. Only the document's name and the error text are escaped here; the other texts are
 * the program's own.
 */
#include "report/ReportPage.h"

#include "io/WrittenNumber.h"
#include "report/HtmlDrawing.h"
#include "report/HtmlText.h"

namespace TavexGps {

namespace {

// The swatch and symbol sizes are in pixels, the line length and greatest width in millimetres.
constexpr int kPaletteSwatchWidth = 64;
constexpr int kPaletteSwatchHeight = 28;
constexpr int kCurveLineLength = 60;
// Caps the drawing only: a 40 mm line is drawn 30 mm wide, while the Width column still says 40
// mm.
constexpr float kCurveMaxWidthMm = 30.0F;
constexpr int kPointSymbolSize = 32;

// Screen first, at a desktop width; printed pages keep every colour and break between rows.
constexpr const char* kStyles = R"(<style>
:root { --ink: #1d2433; --muted: #5c6475; --rule: #d5d9e0; --band: #f3f5f8; --accent: #2457a6; }
* { box-sizing: border-box; }
html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { margin: 0; color: var(--ink); background: #ffffff; font: 15px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", "DejaVu Sans", sans-serif; }
main { max-width: 1200px; margin: 0 auto; padding: 24px 32px 48px; }
header h1 { margin: 0 0 4px; font-size: 26px; }
header p { margin: 0; color: var(--muted); }
nav { margin: 12px 0 8px; display: flex; gap: 18px; flex-wrap: wrap; }
nav a { color: var(--accent); text-decoration: none; }
section { margin-top: 32px; }
h2 { font-size: 20px; margin: 0 0 10px; padding-bottom: 4px; border-bottom: 2px solid var(--ink); }
h3 { font-size: 16px; margin: 20px 0 8px; }
p.note, .note { color: var(--muted); }
.error { border: 2px solid #b3261e; background: #fdecea; padding: 10px 14px; margin-top: 16px; }
table { border-collapse: collapse; }
th, td { text-align: left; vertical-align: middle; padding: 5px 10px; border-bottom: 1px solid var(--rule); }
th { font-size: 13px; color: var(--muted); font-weight: 600; border-bottom: 1px solid var(--ink); }
td.count, th.count, td.number { text-align: right; font-variant-numeric: tabular-nums; }
code { font: 13px/1.3 ui-monospace, "DejaVu Sans Mono", monospace; }
.summary { display: grid; grid-template-columns: repeat(auto-fill, minmax(170px, 1fr)); gap: 10px; }
.summary div { border: 1px solid var(--rule); border-radius: 6px; padding: 8px 12px; }
.summary b { display: block; font-size: 22px; font-variant-numeric: tabular-nums; }
.summary span { color: var(--muted); font-size: 13px; }
svg { vertical-align: middle; flex: none; }
svg.definitions { position: absolute; }
.item { display: flex; flex-wrap: wrap; align-items: center; gap: 2px 6px; margin: 2px 0; }
table.objects { width: 100%; font-size: 13px; table-layout: fixed; }
table.objects th:nth-child(1) { width: 4.5em; }
table.objects th:nth-child(2) { width: 13%; }
table.objects th:nth-child(3) { width: 10%; }
table.objects td { padding: 3px 8px; }
table.objects td.id { font-family: ui-monospace, "DejaVu Sans Mono", monospace; overflow-wrap: anywhere; }
tr.hidden-object td.id { color: var(--muted); font-style: italic; text-decoration: line-through; }
.badge { display: inline-block; margin: 1px 4px 1px 0; padding: 1px 8px; border-radius: 9px; font-size: 12px; }
.badge.hidden { background: #5b2a86; color: #ffffff; }
.badge.unpickable { background: #8a4b08; color: #ffffff; }
.badge.unknown { border: 1px solid var(--muted); color: var(--muted); }
tbody tr:nth-child(even) td { background: var(--band); }
@media print {
  body { font-size: 10pt; }
  main { max-width: none; padding: 0; }
  nav { display: none; }
  section { break-before: auto; }
  h2, h3 { break-after: avoid; }
  tr { break-inside: avoid; }
  a { color: inherit; }
}
</style>
)";

// Opens a section and leaves it open, so each path through the caller must end with the closing
// tag. iId has to match a link in the navigation, and neither argument is escaped, so both must be
// plain literals.
void AppendHeading(std::string& oText, const char* iId, const char* iTitle) {
  oText.append(R"(<section id=")");
  oText.append(iId);
  oText.append(R"("><h2>)");
  oText.append(iTitle);
  oText.append("</h2>\n");
}

// iWhat goes into the page unescaped, so it must not come from the document.
void AppendFigure(std::string& oText, std::uint64_t iCount, const char* iWhat) {
  oText.append("<div><b>");
  AppendCount(oText, iCount);
  oText.append("</b><span>");
  oText.append(iWhat);
  oText.append("</span></div>");
}

void AppendSummary(std::string& oText, const ReportTally& iTally) {
  AppendHeading(oText, "summary", "Summary");
  oText.append(R"(<div class="summary">)");
  AppendFigure(oText, iTally.Blocks(), "GraphicPropertySet blocks");
  AppendFigure(oText, iTally.Objects(), "objects (elements holding blocks)");
  // Starts at 0, unlike the object table: each group is counted here, also the one that has no
  // column there.
  for (std::size_t group = 0; group < kGroupCount; ++group) {
    const std::string what = std::string(KELGroupNames[group]) + " groups";
    AppendFigure(oText, iTally.GroupUses(static_cast<KELGroup>(group)), what.c_str());
  }
  AppendFigure(oText, iTally.HiddenBlocks(), "hidden");
  AppendFigure(oText, iTally.UnpickableBlocks(), "not pickable");
  AppendFigure(oText, iTally.UnknownElements(), "unknown elements");
  // Shown only when there is something to report, whereas the other figures appear even at 0.
  if (iTally.UndecodedGroups() > 0) AppendFigure(oText, iTally.UndecodedGroups(), "groups that cannot be decoded");
  oText.append(
      "</div>\n<p class=\"note\">Each block is one object as <code>tavex-gps load</code> lists it; where a "
      "group is defined twice in a block, the last definition counts, as a host keeps it. Hidden and not "
      "pickable count blocks by their VPGlobal group; unknown elements are children of a block of which the "
      "plug-in defined nothing.</p>\n</section>\n");
}

// Bit n of iGroups stands for group n: 6, binary 110, writes the names of groups 1 and 2 with a
// comma between them. Eight bits leave room for at most eight groups.
void AppendGroupNames(std::string& oText, std::uint8_t iGroups) {
  bool first = true;
  for (std::size_t group = 0; group < kGroupCount; ++group) {
    if ((iGroups & (1U << group)) == 0) continue;
    if (!first) oText.append(", ");
    oText.append(KELGroupNames[group]);
    first = false;
  }
}

void AppendPalette(std::string& oText, const ReportTally& iTally) {
  AppendHeading(oText, "palette", "Palette");
  // Holds at most the rows the table shows; what was left out is told below the table.
  const std::vector<ReportTally::ColourUse> colours = iTally.MostUsedColours(kPaletteRows);
  if (colours.empty()) {
    oText.append("<p class=\"note\">No group has a colour.</p>\n</section>\n");
    // The section has just been closed with the note, so nothing may follow.
    return;
  }
  oText.append(
      "<p class=\"note\">Every colour the groups hold, most used first. The left half of a swatch is the "
      "colour at full opacity; where alpha is given, the right half is the colour as given over a "
      "checkerboard.</p>\n<table class=\"palette\"><thead><tr><th>Swatch</th><th>Colour</th>"
      "<th class=\"count\">Uses</th><th>Groups</th></tr></thead><tbody>\n");
  for (const ReportTally::ColourUse& use : colours) {
    oText.append("<tr><td>");
    AppendSwatch(oText, use.Colour, kPaletteSwatchWidth, kPaletteSwatchHeight);
    oText.append("</td><td><code>");
    AppendColourText(oText, use.Colour);
    oText.append("</code></td><td class=\"count\">");
    AppendCount(oText, use.Uses);
    oText.append("</td><td>");
    AppendGroupNames(oText, use.Groups);
    oText.append("</td></tr>\n");
  }
  oText.append("</tbody></table>\n");
  // Colours that were told apart but did not fit in the table: with 250 distinct ones and 200 rows
  // it says 50 more. Comparing first also keeps the unsigned subtraction from wrapping round.
  if (iTally.DistinctColours() > colours.size()) {
    oText.append("<p class=\"note\">and ");
    AppendCount(oText, iTally.DistinctColours() - colours.size());
    oText.append(" more colours.</p>\n");
  }
  // A separate remainder, counted in uses and not in colours: once the tally holds
  // kPaletteCapacity distinct colours it no longer tells new ones apart. Both notes can appear on
  // one page.
  if (iTally.UntrackedColourUses() > 0) {
    oText.append("<p class=\"note\">and ");
    AppendCount(oText, iTally.UntrackedColourUses());
    oText.append(" uses of further colours, which came after the first ");
    AppendCount(oText, ReportTally::kPaletteCapacity);
    oText.append(" distinct ones and are not told apart.</p>\n");
  }
  oText.append("</section>\n");
}

// Built from kLinePatterns alone, so it looks the same for each document and serves as the key to
// the samples above it.
void AppendDashTable(std::string& oText) {
  oText.append(
      "<h3>Dash patterns</h3>\n<p class=\"note\">Dashes and gaps in millimetres, alternately, for lines up "
      "to ");
  AppendNumber(oText, kPatternWidthMm);
  oText.append(
      " mm wide; a wider line stretches its pattern in proportion to its width. A line type without a name "
      "is drawn solid, and so is a curve whose line type is not given.</p>\n<table class=\"dashes\"><thead>"
      "<tr><th>Number</th><th>Line type</th><th>Dashes and gaps</th><th>Looks</th><th>Sample</th></tr>"
      "</thead><tbody>\n");
  for (const LinePattern& pattern : kLinePatterns) {
    oText.append("<tr><td class=\"number\">");
    AppendCount(oText, pattern.LineType);
    oText.append("</td><td>");
    oText.append(KELLineTypeName(pattern.LineType));
    oText.append("</td><td><code>");
    // A solid line has no dashes, so the loop below writes nothing and the cell would stay empty.
    if (pattern.Count == 0) oText.append("solid");
    for (std::size_t i = 0; i < pattern.Count; ++i) {
      if (i > 0) oText.push_back(' ');
      AppendNumber(oText, pattern.Dashes[i]);
    }
    oText.append("</code></td><td>");
    oText.append(pattern.Looks);
    oText.append("</td><td>");
    // At 0.25 mm the line is below kPatternWidthMm, so its pattern is not stretched and the sample
    // shows the very dashes listed beside it.
    AppendLineSample(oText, pattern.LineType, kPatternWidthMm / 2, kCurveLineLength, kCurveMaxWidthMm);
    oText.append("</td></tr>\n");
  }
  oText.append("</tbody></table>\n");
}

void AppendCurves(std::string& oText, const ReportTally& iTally, const std::array<float, 256>& iWidths) {
  AppendHeading(oText, "curves", "Curves");
  const std::vector<ReportTally::CurveUse> curves = iTally.CurvesInUse();
  if (curves.empty()) {
    // No return here, unlike in the other sections: the dash table still follows, and the section
    // is closed after it.
    oText.append("<p class=\"note\">No VPEdge, VPLine or VPAsm group gives a line type or a width.</p>\n");
  } else {
    oText.append(
        "<p class=\"note\">Each line type and width that VPEdge, VPLine and VPAsm groups give, drawn in its "
        "dash pattern at its width, most used first.</p>\n<table class=\"curves\"><thead><tr>"
        "<th>Sample</th><th>Line type</th><th>Width</th><th class=\"count\">VPEdge</th>"
        "<th class=\"count\">VPLine</th><th class=\"count\">VPAsm</th><th class=\"count\">Uses</th></tr>"
        "</thead><tbody>\n");
    for (const ReportTally::CurveUse& use : curves) {
      // Decided before the width table is indexed, since kNotGiven is no index into it.
      const bool hasThickness = use.Thickness != ReportTally::kNotGiven;
      // kNotGiven must not reach the cast, which would cut it down to some ordinary line type; the
      // default is drawn instead, while AppendLineTypeText below still gets the uncut value and
      // says that none is given.
      const auto lineType =
          static_cast<std::uint8_t>(use.LineType != ReportTally::kNotGiven ? use.LineType : KELDefaultLineType);
      oText.append("<tr><td>");
      AppendLineSample(oText, lineType, hasThickness ? iWidths[use.Thickness] : kPatternWidthMm / 2, kCurveLineLength,
                       kCurveMaxWidthMm);
      oText.append("</td><td>");
      AppendLineTypeText(oText, use.LineType);
      oText.append("</td><td>");
      AppendWidthText(oText, iWidths, use.Thickness);
      // Two thickness numbers may have the same width in the table, and the number tells their
      // rows apart.
      if (hasThickness) {
        oText.append(" <span class=\"note\">(number ");
        AppendCount(oText, use.Thickness);
        oText.append(")</span>");
      }
      oText.append("</td>");
      // The counts carry no names: they must be three, in the order VPEdge, VPLine, VPAsm, to
      // stand under the headings above.
      for (const std::uint64_t uses : use.Uses) {
        oText.append("<td class=\"count\">");
        AppendCount(oText, uses);
        oText.append("</td>");
      }
      oText.append("<td class=\"count\">");
      AppendCount(oText, use.Total());
      oText.append("</td></tr>\n");
    }
    oText.append("</tbody></table>\n");
  }
  AppendDashTable(oText);
  oText.append("</section>\n");
}

void AppendPoints(std::string& oText, const ReportTally& iTally) {
  AppendHeading(oText, "points", "Points");
  const std::vector<ReportTally::SymbolUse> symbols = iTally.SymbolsInUse();
  // Closes the section at once, so no empty table is left on the page.
  if (symbols.empty()) {
    oText.append("<p class=\"note\">No VPPoint group.</p>\n</section>\n");
    return;
  }
  oText.append(
      "<p class=\"note\">Each point symbol that VPPoint groups give, most used first; NOTUSED is a group "
      "without a symbol.</p>\n<table class=\"points\"><thead><tr><th>Symbol</th><th>Name</th>"
      "<th class=\"count\">Number</th><th class=\"count\">Uses</th></tr></thead><tbody>\n");
  for (const ReportTally::SymbolUse& use : symbols) {
    oText.append("<tr><td>");
    // A symbol without a name still gets a full row: number 12 shows the question mark, the text
    // symbol 12 (no name) and 12 in the number column.
    AppendSymbol(oText, use.Symbol, kPointSymbolSize);
    oText.append("</td><td>");
    AppendSymbolText(oText, use.Symbol);
    oText.append("</td><td class=\"count\">");
    AppendCount(oText, use.Symbol);
    oText.append("</td><td class=\"count\">");
    AppendCount(oText, use.Uses);
    oText.append("</td></tr>\n");
  }
  oText.append("</tbody></table>\n</section>\n");
}

void AppendObjects(std::string& oText, const ReportTally& iTally, const ReportObjectRows& iRows) {
  AppendHeading(oText, "objects", "Objects");
  // Both are asked because a row limit of 0 also leaves no rows: such a document does hold blocks,
  // and gets the heading and the count of those not listed.
  if (iRows.Shown() == 0 && iTally.Blocks() == 0) {
    oText.append("<p class=\"note\">The document holds no GraphicPropertySet block.</p>\n</section>\n");
    return;
  }
  // The opening of a sentence that the text after the branches finishes, so both branches must end
  // where it can go on.
  if (iTally.Blocks() > iRows.Shown()) {
    oText.append("<p class=\"note\">The first ");
    AppendCount(oText, iRows.Shown());
    oText.append(" blocks");
  } else {
    oText.append("<p class=\"note\">Every block");
  }
  oText.append(
      ", in document order, each with what its groups hold.</p>\n"
      "<table class=\"objects\"><thead><tr><th class=\"count\">#</th><th>Object</th><th>Flags</th>");
  // Has to cover the same groups in the same order as the loop in ReportObjectRows::Add, which
  // writes the cells under these headings.
  for (std::size_t group = 1; group < kGroupCount; ++group) {
    oText.append("<th>");
    oText.append(KELGroupNames[group]);
    oText.append("</th>");
  }
  oText.append("</tr></thead><tbody>\n");
  // Inserted as it is: the rows are markup already, and their ids were escaped when they were
  // added. Escaping again would show the tags as text.
  oText.append(iRows.Html());
  oText.append("</tbody></table>\n");
  // The same test as above the table, so the two notes appear together. With 1001 blocks and 1000
  // rows this one reads 1 more block follows, in the singular.
  if (iTally.Blocks() > iRows.Shown()) {
    oText.append("<p class=\"note\">and ");
    AppendCount(oText, iTally.Blocks() - iRows.Shown());
    oText.append(iTally.Blocks() - iRows.Shown() == 1 ? " more block follows" : " more blocks follow");
    oText.append(", counted above but not listed (<code>--limit</code> sets how many are).</p>\n");
  }
  oText.append("</section>\n");
}

}  // namespace

// Appends one complete page to oText without clearing it, so the caller hands over a string that
// holds nothing which must not stand before the document type.
void AppendReportPage(std::string& oText, const ReportTally& iTally, const ReportObjectRows& iRows,
                      const ReportFacts& iFacts) {
  oText.append(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Graphic properties of ");
  // The name comes from outside the program and is escaped both here and in the heading.
  AppendHtmlEscaped(oText, iFacts.DocumentName);
  oText.append("</title>\n");
  oText.append(kStyles);
  oText.append("</head>\n<body>\n");
  // Stands before all sections and is written once, because the ids in it must be unique on the
  // page and swatches and symbols refer to them.
  AppendDrawingDefinitions(oText);
  oText.append("<main>\n<header><h1>Graphic properties</h1><p><code>");
  AppendHtmlEscaped(oText, iFacts.DocumentName);
  oText.append(
      "</code>, drawn by tavex-gps report</p></header>\n<nav><a href=\"#summary\">Summary</a><a "
      "href=\"#palette\">Palette</a>"
      "<a href=\"#curves\">Curves</a><a href=\"#points\">Points</a><a href=\"#objects\">Objects</a></nav>\n");
  // Input that broke off still gives a page: the message stands above the figures, which then
  // count only what was read.
  if (!iFacts.Error.empty()) {
    oText.append(
        "<p class=\"error\">The document could not be read to its end, and this page shows what came before: "
        "<code>");
    AppendHtmlEscaped(oText, iFacts.Error);
    oText.append("</code></p>\n");
  }
  AppendSummary(oText, iTally);
  AppendPalette(oText, iTally);
  // The width table comes with the facts, while the object rows hold a reference to one of their
  // own; both should be the same table, or the two sections would give different widths for one
  // thickness number.
  AppendCurves(oText, iTally, iFacts.Widths);
  AppendPoints(oText, iTally);
  AppendObjects(oText, iTally, iRows);
  oText.append("</main>\n</body>\n</html>\n");
}

}  // namespace TavexGps
