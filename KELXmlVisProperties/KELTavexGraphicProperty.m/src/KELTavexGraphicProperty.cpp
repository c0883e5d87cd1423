#include "KELTavexGraphicProperty.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "KELHostServices.h"
#include "KELTavexGraphicPropertyExports.h"
#include "KELTavexNames.h"
#include "KELTavexNamespace.h"

KELTavexGraphicProperty::KELTavexGraphicProperty()
    : ThicknessTable{},
      ThicknessCount(KELTavexInitThicknessTable(ThicknessTable.data())),
      PluginOpen(false),
      SortedThicknesses(SortByWidth(ThicknessTable, ThicknessCount)),
      WrapperName(KELTavexWrapperName),
      SchemaNamespace(KELTavexSchemaNamespace),
      SchemaInstanceNamespace(KELSchemaInstanceNamespace),
      AttributeNames{KELShowAttribute,     KELPickAttribute,  KELColorAttribute,
                     KELLineTypeAttribute, KELWidthAttribute, KELSymbolAttribute} {}

KELTavexGraphicProperty::~KELTavexGraphicProperty() = default;

HRESULT KELTavexGraphicProperty::ResetValues() {
  Values.Clear();
  return S_OK;
}

namespace {

constexpr float kFarthestAccepted = 1000.0f;

// The distance of iWidth from a table entry, as every search of the table measures it.
float DistanceOf(float iWidth, float iEntry) { return std::fabs(iWidth - iEntry); }

}  // namespace

KELTavexGraphicProperty::ThicknessesByWidth KELTavexGraphicProperty::SortByWidth(
    const std::array<float, ThicknessEntries>& iTable, std::uint8_t iCount) {
  ThicknessesByWidth sorted{};
  for (std::size_t n = 1; n <= iCount; ++n) {
    if (std::isfinite(iTable[n])) sorted.Numbers[sorted.Count++] = static_cast<std::uint8_t>(n);
  }
  // The lookup takes the lowest number of all entries at one distance, so equal widths may lie
  // in any order.
  std::sort(sorted.Numbers.begin(), sorted.Numbers.begin() + static_cast<std::ptrdiff_t>(sorted.Count),
            [&iTable](std::uint8_t iLeft, std::uint8_t iRight) { return iTable[iLeft] < iTable[iRight]; });
  for (std::size_t i = 0; i < sorted.Count; ++i) sorted.Widths[i] = iTable[sorted.Numbers[i]];
  return sorted;
}

// Taking each number in turn and keeping only a strictly nearer one gives the lowest number at
// the smallest distance. Rounding keeps the distance growing outward from the width on each side,
// so the smallest is at one of the two neighbours of the width in the sorted table, and the
// entries at exactly that distance (repeated widths, or distances that rounding makes equal) lie
// next to them.
HRESULT KELTavexGraphicProperty::WidthToThickness(const KELUnicodeString& iWidth, std::uint8_t& oThickness) const {
  if (iWidth.GetLengthInChar() == 0) return E_FAIL;
  const float width = static_cast<float>(omxatof(iWidth));
  if (!std::isfinite(width)) return E_FAIL;
  const float* const widths = SortedThicknesses.Widths.data();
  const std::size_t count = SortedThicknesses.Count;
  const std::size_t above = static_cast<std::size_t>(std::lower_bound(widths, widths + count, width) - widths);
  float best = kFarthestAccepted;
  if (above < count) best = std::min(best, DistanceOf(width, widths[above]));
  if (above > 0) best = std::min(best, DistanceOf(width, widths[above - 1]));
  if (!(best < kFarthestAccepted)) return E_FAIL;
  std::uint8_t lowest = std::numeric_limits<std::uint8_t>::max();
  for (std::size_t i = above; i < count && DistanceOf(width, widths[i]) == best; ++i) {
    lowest = std::min(lowest, SortedThicknesses.Numbers[i]);
  }
  for (std::size_t i = above; i > 0 && DistanceOf(width, widths[i - 1]) == best; --i) {
    lowest = std::min(lowest, SortedThicknesses.Numbers[i - 1]);
  }
  oThickness = lowest;
  return S_OK;
}

extern "C" {

KELOsmTavex::Plugin* KELTavexGraphicPropertyNew() { return new KELTavexGraphicProperty(); }

std::uint8_t KELTavexInitThicknessTable(float* iTable) {
  constexpr int kServedNumbers = 64;
  constexpr int kMillimetres = 1;
  for (int n = 0; n < kServedNumbers; ++n) iTable[n] = KELGetMMThickness(n, kMillimetres);
  for (std::size_t n = kServedNumbers; n < KELTavexGraphicProperty::ThicknessEntries; ++n) iTable[n] = iTable[0];
  return kServedNumbers - 1;
}

int VALTERNE_QORN2_INTERNAL_KELTavexGraphicProperty() { return 1; }
}
