#include "KELTavexGraphicProperty.h"

#include <cmath>

#include "KELHostServices.h"
#include "KELTavexGraphicPropertyExports.h"
#include "KELTavexNamespace.h"

KELTavexGraphicProperty::KELTavexGraphicProperty()
    : ThicknessTable{},
      ThicknessCount(KELTavexInitThicknessTable(ThicknessTable.data())),
      PluginOpen(false),
      WrapperName(KELTavexWrapperName),
      SchemaNamespace(KELTavexSchemaNamespace),
      SchemaInstanceNamespace(KELSchemaInstanceNamespace) {}

KELTavexGraphicProperty::~KELTavexGraphicProperty() = default;

HRESULT KELTavexGraphicProperty::ResetValues() {
  Values.Clear();
  return S_OK;
}

HRESULT KELTavexGraphicProperty::WidthToThickness(const KELUnicodeString& iWidth, std::uint8_t& oThickness) const {
  if (iWidth.GetLengthInChar() == 0) return E_FAIL;
  const float width = static_cast<float>(omxatof(iWidth));
  float best = 1000.0f;
  HRESULT status = E_FAIL;
  for (int n = 1; n <= ThicknessCount; ++n) {
    const float distance = std::fabs(width - ThicknessTable[static_cast<std::size_t>(n)]);
    if (distance < best) {
      best = distance;
      oThickness = static_cast<std::uint8_t>(n);
      status = S_OK;
    }
  }
  return status;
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
