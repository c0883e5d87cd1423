#pragma once

#include <array>
#include <string>
#include <string_view>

#include "report/ReportObjects.h"
#include "report/ReportTally.h"

namespace TavexGps {

// What the page says about the run beside what it counted.
struct ReportFacts {
  std::string_view DocumentName;
  // Why the document was not read to its end; empty when it was.
  std::string_view Error;
  const std::array<float, 256>& Widths;
};

// The palette's rows at most: a page of every colour of a large model would be unreadable.
inline constexpr std::size_t kPaletteRows = 256;

// Writes the whole page: one HTML5 document with its styles and drawings inline, which needs no
// script and nothing from outside. Sections: summary, palette, curves, points, objects.
void AppendReportPage(std::string& oText, const ReportTally& iTally, const ReportObjectRows& iRows,
                      const ReportFacts& iFacts);

}  // namespace TavexGps
