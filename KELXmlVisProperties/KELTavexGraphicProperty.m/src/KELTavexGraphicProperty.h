#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "KELOsmTavexPlugin.h"
#include "KELTavexGPS.h"

// Saves an object's graphic-property groups as one "Plugin" block of a Tavex document and loads
// the block's elements back into those groups. One object serves one save or load at a time.
class KELTavexGraphicProperty final : public KELOsmTavex::Plugin {
 public:
  static constexpr std::size_t ThicknessEntries = 256;

  KELTavexGraphicProperty();
  ~KELTavexGraphicProperty() override;

  HRESULT SaveProperties(KELOmxTextStream& iStream, IUnknown* iObject) override;
  HRESULT ReadElement(KELOsmTavexDocument* iDocument, const KELUnicodeString& iName, IUnknown* iObject,
                      KELOsmTavexAttributes& iAttributes) override;
  HRESULT DefineElement(KELOsmTavexDocument* iDocument, const KELUnicodeString& iName, IUnknown* iObject,
                        KELOsmTavexLoader& iLoader) override;
  HRESULT ResetValues() override;

  // The thickness number from 1 to ThicknessCount whose width lies nearest to iWidth (in
  // millimetres, lower number on a tie); E_FAIL with oThickness untouched when none is nearer than
  // 1000 mm or the text is empty.
  HRESULT WidthToThickness(const KELUnicodeString& iWidth, std::uint8_t& oThickness) const;

 private:
  void OpenElement(KELOmxTextStream& iStream, const char* iName);
  HRESULT WriteGlobal(const KELGraphicPropertyValues& iValues, KELOmxTextStream& iStream);
  HRESULT WriteMesh(const KELGraphicPropertyValues& iValues, KELOmxTextStream& iStream);
  HRESULT WriteCurve(const KELGraphicPropertyValues& iValues, KELOmxTextStream& iStream, const char* iName);
  void WriteCurveElement(const KELGraphicPropertyValues& iValues, KELOmxTextStream& iStream, const char* iName);
  HRESULT WritePoint(const KELGraphicPropertyValues& iValues, KELOmxTextStream& iStream);
  HRESULT WriteAsm(const KELGraphicPropertyValues& iValues, KELOmxTextStream& iStream);
  HRESULT WriteColor(const KELGraphicPropertyValues& iValues, KELOmxTextStream& iStream, bool iWithAlpha);

  void ReadGlobal(KELOsmTavexAttributes& iAttributes, KELGraphicPropertyValues& ioValues);
  void ReadColor(KELOsmTavexAttributes& iAttributes, KELGraphicPropertyValues& ioValues);
  void ReadCurve(KELOsmTavexAttributes& iAttributes, KELGraphicPropertyValues& ioValues);
  void ReadPoint(KELOsmTavexAttributes& iAttributes, KELGraphicPropertyValues& ioValues);

  // The numbers 1 to ThicknessCount whose width is finite, in order of width: a width lookup on
  // load searches these in a few steps instead of taking every number in turn. A number whose
  // width is not finite is left out, as no finite width lies within 1000 mm of it.
  struct ThicknessesByWidth {
    std::array<float, ThicknessEntries> Widths;
    std::array<std::uint8_t, ThicknessEntries> Numbers;
    std::size_t Count;
  };
  static ThicknessesByWidth SortByWidth(const std::array<float, ThicknessEntries>& iTable, std::uint8_t iCount);

  std::array<float, ThicknessEntries> ThicknessTable;
  std::uint8_t ThicknessCount;
  bool PluginOpen;
  KELGraphicPropertyValues Values;
  const ThicknessesByWidth SortedThicknesses;
  // The wrapper's attribute values, made once: they are longer than a host string can be expected
  // to keep without allocating, and a save allocates nothing of its own.
  const KELUnicodeString WrapperName;
  const KELUnicodeString SchemaNamespace;
  const KELUnicodeString SchemaInstanceNamespace;
  // The names of the attributes that loading asks for, made once rather than at every request.
  struct LoadedAttributeNames {
    KELUnicodeString Show, Pick, Color, LineType, Width, Symbol;
  };
  const LoadedAttributeNames AttributeNames;
};

// Asks the object for the named group and, when it has it, decodes it into the cleared oValues.
// Returns the object's status: negative when the object does not have the group.
HRESULT FetchGroup(KELIProperty& iProperty, const char* iName, KELGraphicPropertyValues& oValues);
