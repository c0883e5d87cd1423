/*
 * Writes an object's graphic properties as one block of XML elements. SaveProperties asks the
 * object for the six groups in a fixed order, decodes each into the shared member Values and hands
 * it to that group's writer. A writer either returns E_FAIL before touching the stream, when the
 * record has nothing it writes, or goes through OpenElement, which puts out the enclosing block
 * element before the first child. PluginOpen carries that state, so an object without anything to
 * write leaves no empty block behind.
 */
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "KELHostServices.h"
#include "KELTavexGraphicProperty.h"
#include "KELTavexNames.h"
#include "KELTavexNamespace.h"

namespace {

using Record = KELGraphicPropertyValues;

constexpr const char* kSourceFile = "KELXmlVisProperties/KELTavexGraphicProperty.m/src/KELTavexGraphicProperty";
constexpr int kPropertyInterfaceCheckLine = 374;

const char* TruthText(bool iState) { return iState ? "true" : "false"; }

// A name with a namespace prefix, made when compiling, ended by a null character as the stream
// takes it. A name longer than the array does not compile.
using QualifiedName = std::array<char, 16>;

consteval QualifiedName Qualified(std::string_view iPrefix, std::string_view iLocalName) {
  QualifiedName name{};
  std::size_t at = 0;
  for (const char character : iPrefix) name.at(at++) = character;
  name.at(at++) = ':';
  for (const char character : iLocalName) name.at(at++) = character;
  // The longest name in use, "plugin:VPGlobal", has 6 + 1 + 8 = 15 characters and fills the array
  // with this null. at() throws past the end, which a consteval function turns into a compile
  // error.
  name.at(at) = '\0';
  return name;
}

constexpr QualifiedName kPrefixDeclaration = Qualified("xmlns", KELTavexElementPrefix);

// Each group's element: the group's name behind the block's prefix.
constexpr std::array<QualifiedName, KELGroupNames.size()> kGroupElements = []() consteval {
  std::array<QualifiedName, KELGroupNames.size()> elements{};
  for (std::size_t group = 0; group < elements.size(); ++group) {
    elements[group] = Qualified(KELTavexElementPrefix, KELGroupNameViews[group]);
  }
  return elements;
}
();

// The enumerator serves as index, so KELGroupNames has to keep the order of KELGroup: Point is 4
// and gives "VPPoint" here and "plugin:VPPoint" below. The host is asked with the bare name, the
// document gets the prefixed one.
const char* GroupName(KELGroup iGroup) { return KELGroupNames[static_cast<std::size_t>(iGroup)]; }
const char* GroupElement(KELGroup iGroup) { return kGroupElements[static_cast<std::size_t>(iGroup)].data(); }

// Writes iOctet as "%02x" prints it, two lower-case hexadecimal digits, high digit first, without
// the cost of formatted printing, which dominated a save; returns the end of the digits.
char* PutHexOctet(char* oText, std::uint8_t iOctet) {
  constexpr char kDigits[] = "0123456789abcdef";
  // For 0x3c the upper four bits give 3 and the lower four give 12, hence "3c". No null is
  // written; the caller's buffer has to provide it.
  oText[0] = kDigits[iOctet >> 4];
  oText[1] = kDigits[iOctet & 0x0f];
  return oText + 2;
}

// Decodes the octet sequence that a successful GetPropertyValue left in iValue.
template <class TDecoder>
void DecodeFromAny(const CORBAAny& iValue, Record& ioValues, TDecoder iDecode) {
  _SEQUENCE_octet sequence;
  iValue >> sequence;
  iDecode(&ioValues, &sequence[0], sequence.length());
}

}  // namespace

// Clears oValues only once the host has delivered, so that no field of the previous group survives
// into the new record. On failure the previous group's values are still there, and the caller must
// not write them.
HRESULT FetchGroup(KELIProperty& iProperty, const char* iName, Record& oValues) {
  CORBAAny value;
  const HRESULT status = iProperty.GetPropertyValue(KELUnicodeString(iName), value);
  if (KELSucceeded(status)) {
    oValues.Clear();
    DecodeFromAny(value, oValues, DecodeValue);
  }
  return status;
}

HRESULT KELTavexGraphicProperty::SaveProperties(KELOmxTextStream& iStream, IUnknown* iObject) {
  KELIProperty_var prop = __CastTo<KELIProperty_var>(iObject);
  if (!(prop != NULL_var)) {
    KELFatalError("AssertionFailed:prop != NULL_var", nullptr, nullptr, nullptr, kSourceFile,
                  kPropertyInterfaceCheckLine);
  }

  CORBAAny global;
  const HRESULT globalStatus = prop->GetPropertyValue(KELUnicodeString(GroupName(KELGroup::Global)), global);
  // Values is a member and may still hold an earlier load or save, so it is cleared whatever the
  // status says.
  Values.Clear();
  if (KELSucceeded(globalStatus)) {
    DecodeFromAny(global, Values, DecodeGlobal);
    WriteGlobal(Values, iStream);
  }

  KELIProperty& properties = *prop.operator->();
  // The writers' results are dropped on purpose of the flow: E_FAIL from them means only that the
  // group brought no element, and the next group is still tried.
  if (KELSucceeded(FetchGroup(properties, GroupName(KELGroup::Mesh), Values))) WriteMesh(Values, iStream);
  if (KELSucceeded(FetchGroup(properties, GroupName(KELGroup::Edge), Values))) {
    WriteCurve(Values, iStream, GroupElement(KELGroup::Edge));
  }
  if (KELSucceeded(FetchGroup(properties, GroupName(KELGroup::Line), Values))) {
    WriteCurve(Values, iStream, GroupElement(KELGroup::Line));
  }
  if (KELSucceeded(FetchGroup(properties, GroupName(KELGroup::Point), Values))) WritePoint(Values, iStream);
  if (KELSucceeded(FetchGroup(properties, GroupName(KELGroup::Asm), Values))) WriteAsm(Values, iStream);

  // The end tag is due only if some writer opened the block. Resetting the flag lets the next
  // object start a block of its own.
  if (PluginOpen) XmlEndTag(iStream, KELTavexBlockElement);
  PluginOpen = false;
  return S_OK;
}

void KELTavexGraphicProperty::OpenElement(KELOmxTextStream& iStream, const char* iName) {
  // Only the first element of a block gets here with PluginOpen false. The block's start tag is
  // completed by XmlLastAttribute before the child begins; the child's own tag stays open for
  // attributes until its writer calls XmlQuickEndTag.
  if (!PluginOpen) {
    XmlTag(iStream, KELTavexBlockElement);
    XmlAttribute(iStream, "name", WrapperName);
    XmlAttribute(iStream, kPrefixDeclaration.data(), SchemaNamespace);
    XmlAttribute(iStream, "xmlns:xsi", SchemaInstanceNamespace);
    XmlLastAttribute(iStream);
  }
  PluginOpen = true;
  XmlTag(iStream, iName);
}

HRESULT KELTavexGraphicProperty::WriteGlobal(const Record& iValues, KELOmxTextStream& iStream) {
  const bool shown = iValues.IsShown();
  const bool pickable = iValues.IsPickable();
  // Shown and pickable is the state a reader assumes without an element, so nothing is written,
  // even if ShowSet or PickSet is on. A record with NoShow, ShowSet and PickSet gives both
  // attributes.
  if (shown && pickable) return E_FAIL;
  OpenElement(iStream, GroupElement(KELGroup::Global));
  if (iValues.GlobalFlags & Record::ShowSet)
    XmlAttribute(iStream, KELShowAttribute, KELUnicodeString(TruthText(shown)));
  if (iValues.GlobalFlags & Record::PickSet)
    XmlAttribute(iStream, KELPickAttribute, KELUnicodeString(TruthText(pickable)));
  XmlQuickEndTag(iStream);
  return S_OK;
}

HRESULT KELTavexGraphicProperty::WriteMesh(const Record& iValues, KELOmxTextStream& iStream) {
  if ((iValues.Mask & (Record::HasColor | Record::HasAlpha)) == 0) return E_FAIL;
  OpenElement(iStream, GroupElement(KELGroup::Mesh));
  WriteColor(iValues, iStream, (iValues.Mask & Record::HasAlpha) != 0);
  XmlQuickEndTag(iStream);
  return S_OK;
}

HRESULT KELTavexGraphicProperty::WriteCurve(const Record& iValues, KELOmxTextStream& iStream, const char* iName) {
  // A colour alone does not bring an edge or line element; it is written only beside a line type
  // or a width.
  if ((iValues.Mask & (Record::HasLineType | Record::HasThickness)) == 0) return E_FAIL;
  WriteCurveElement(iValues, iStream, iName);
  return S_OK;
}

// Kept apart from WriteCurve because WriteAsm applies a different gate before the same output.
void KELTavexGraphicProperty::WriteCurveElement(const Record& iValues, KELOmxTextStream& iStream, const char* iName) {
  OpenElement(iStream, iName);
  if (iValues.Mask & Record::HasLineType) {
    XmlAttribute(iStream, KELLineTypeAttribute, KELUnicodeString(KELLineTypeName(iValues.LineType)));
  }
  if (iValues.Mask & Record::HasThickness) {
    // The record holds a thickness number and the document a width; loading goes the other way
    // through WidthToThickness.
    XmlAttribute(iStream, KELWidthAttribute, static_cast<double>(ThicknessTable[iValues.Thickness]));
  }
  if (iValues.Mask & (Record::HasColor | Record::HasAlpha)) {
    WriteColor(iValues, iStream, (iValues.Mask & Record::HasAlpha) != 0);
  }
  XmlQuickEndTag(iStream);
}

HRESULT KELTavexGraphicProperty::WritePoint(const Record& iValues, KELOmxTextStream& iStream) {
  // No gate on Mask here: every point record that was fetched gives an element, if need be without
  // attributes.
  OpenElement(iStream, GroupElement(KELGroup::Point));
  // Number 0, "NOTUSED", and numbers above 9 give no attribute. The upper bound also keeps the
  // index inside the table. Loading such an element yields the default symbol, DOT.
  if (iValues.Symbol >= KELFirstWrittenSymbol && iValues.Symbol <= KELLastSymbol) {
    XmlAttribute(iStream, KELSymbolAttribute, KELUnicodeString(KELSymbolNames[iValues.Symbol]));
  }
  // A point's alpha is never written; its colour is.
  if (iValues.Mask & Record::HasColor) WriteColor(iValues, iStream, false);
  XmlQuickEndTag(iStream);
  return S_OK;
}

HRESULT KELTavexGraphicProperty::WriteAsm(const Record& iValues, KELOmxTextStream& iStream) {
  // HasSymbol and HasAsmMask are left out, so an AsmMask with only those bits gives no element.
  constexpr std::uint8_t kWrittenAsmBits =
      Record::HasColor | Record::HasAlpha | Record::HasLineType | Record::HasThickness;
  if ((iValues.AsmMask & kWrittenAsmBits) == 0) return E_FAIL;
  // The gate is AsmMask, but the attributes follow Mask, as for any curve.
  WriteCurveElement(iValues, iStream, GroupElement(KELGroup::Asm));
  return S_OK;
}

HRESULT KELTavexGraphicProperty::WriteColor(const Record& iValues, KELOmxTextStream& iStream, bool iWithAlpha) {
  const bool withColor = (iValues.Mask & Record::HasColor) != 0;
  if (!withColor && !iWithAlpha) return S_OK;
  // Four octets of two digits and a null make nine. The zero fill ends the text at whatever length
  // it gets: "ff800040" with colour and alpha, "ff8000" with colour alone, "40" with alpha alone,
  // which ReadColor recognises by its single pair.
  char text[9] = {};
  char* end = text;
  if (withColor) {
    end = PutHexOctet(end, iValues.Red);
    end = PutHexOctet(end, iValues.Green);
    end = PutHexOctet(end, iValues.Blue);
  }
  if (iWithAlpha) PutHexOctet(end, iValues.Alpha);
  XmlAttribute(iStream, KELColorAttribute, KELUnicodeString(text));
  return S_OK;
}
