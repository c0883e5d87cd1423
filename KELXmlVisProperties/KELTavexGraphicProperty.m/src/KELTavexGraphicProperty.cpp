#include "KELTavexGraphicProperty.h"

#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "KELHostServices.h"
#include "KELTavexGraphicPropertyExports.h"
#include "KELTavexNames.h"
#include "KELTavexNamespace.h"

KELTavexGraphicProperty::KELTavexGraphicProperty()
    : ThicknessTable{},
      ThicknessCount(KELTavexInitThicknessTable(ThicknessTable.data())),
      PluginOpen(false),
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

// The smallest distance of iWidth from the entries [iFirst, iEnd), if any is less than iBest; else
// iBest. NaN distances are never smaller. Four entries at a time where the processor has SSE2.
float NearestDistance(const float* iTable, std::size_t iFirst, std::size_t iEnd, float iWidth, float iBest) {
  std::size_t n = iFirst;
  float best = iBest;
#if defined(__SSE2__)
  if (iEnd - iFirst >= 4) {
    const __m128 width = _mm_set1_ps(iWidth);
    const __m128 noSign = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 lanes = _mm_set1_ps(iBest);
    for (; n + 4 <= iEnd; n += 4) {
      const __m128 distance = _mm_and_ps(_mm_sub_ps(width, _mm_loadu_ps(iTable + n)), noSign);
      // minps gives its second operand unless the first is smaller, so a NaN distance never wins.
      lanes = _mm_min_ps(distance, lanes);
    }
    alignas(16) float lane[4];
    _mm_store_ps(lane, lanes);
    for (const float distance : lane) best = distance < best ? distance : best;
  }
#endif
  for (; n < iEnd; ++n) {
    const float distance = DistanceOf(iWidth, iTable[n]);
    best = distance < best ? distance : best;
  }
  return best;
}

}  // namespace

HRESULT KELTavexGraphicProperty::WidthToThickness(const KELUnicodeString& iWidth, std::uint8_t& oThickness) const {
  if (iWidth.GetLengthInChar() == 0) return E_FAIL;
  const float width = static_cast<float>(omxatof(iWidth));
  // The nearest distance first, then the lowest number at that distance: what taking each
  // number in turn and keeping only a strictly nearer one gives, in fewer steps.
  const std::size_t end = std::size_t{ThicknessCount} + 1;
  const float best = NearestDistance(ThicknessTable.data(), 1, end, width, kFarthestAccepted);
  if (!(best < kFarthestAccepted)) return E_FAIL;
  for (std::size_t n = 1; n < end; ++n) {
    if (DistanceOf(width, ThicknessTable[n]) == best) {
      oThickness = static_cast<std::uint8_t>(n);
      return S_OK;
    }
  }
  return E_FAIL;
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
