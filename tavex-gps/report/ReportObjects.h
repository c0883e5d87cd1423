#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "report/ReportTally.h"

namespace TavexGps {

// The width of thickness number iThickness in millimetres, as save writes it, with its unit.
void AppendWidthText(std::string& oText, const std::array<float, 256>& iWidths, std::size_t iThickness);
// The name of a line type, or what stands for one that has none or is not given.
void AppendLineTypeText(std::string& oText, std::size_t iLineType);
// The name of a point symbol, or its number where it has none.
void AppendSymbolText(std::string& oText, std::uint8_t iSymbol);

// The rows of the page's table of objects, one for each of the first iLimit blocks, each with its
// groups drawn; kept until the page is written, so their memory grows with the limit alone.
class ReportObjectRows {
 public:
  ReportObjectRows(std::uint64_t iLimit, const std::array<float, 256>& iWidths) : MaxRows(iLimit), Widths(iWidths) {}

  void Add(const ReportBlock& iBlock);

  const std::string& Html() const { return Rows; }
  std::uint64_t Shown() const { return ShownCount; }
  std::uint64_t Limit() const { return MaxRows; }

 private:
  void AppendGroup(KELGroup iGroup, const ReportBlock& iBlock);
  void AppendCurve(const KELGraphicPropertyValues& iRecord);
  void AppendColour(const KELGraphicPropertyValues& iRecord);

  std::uint64_t MaxRows;
  const std::array<float, 256>& Widths;
  std::string Rows;
  std::uint64_t ShownCount = 0;
};

}  // namespace TavexGps
