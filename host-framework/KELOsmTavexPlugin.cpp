#include "KELOsmTavexPlugin.h"

namespace KELOsmTavex {

Plugin::~Plugin() = default;

void Plugin::XmlTag(KELOmxTextStream& iStream, const char* iName) { iStream.StartTag(iName); }

void Plugin::XmlAttribute(KELOmxTextStream& iStream, const char* iName, const KELUnicodeString& iValue) {
  iStream.Attribute(iName,
                    std::string_view(iValue.CastToCharPtr(), static_cast<std::size_t>(iValue.GetLengthInChar())));
}

void Plugin::XmlAttribute(KELOmxTextStream& iStream, const char* iName, double iValue) {
  iStream.Attribute(iName, iValue);
}

void Plugin::XmlLastAttribute(KELOmxTextStream& iStream) { iStream.CloseStartTag(); }

void Plugin::XmlQuickEndTag(KELOmxTextStream& iStream) { iStream.CloseEmptyElement(); }

void Plugin::XmlEndTag(KELOmxTextStream& iStream, const char* iName) { iStream.EndTag(iName); }

void Plugin::define_property(const char* iName, CORBAAny& iValue, KELOsmTavexLoader& iLoader) {
  _SEQUENCE_octet sequence;
  iValue >> sequence;
  iLoader.DefineProperty(iName, sequence);
}

}  // namespace KELOsmTavex
