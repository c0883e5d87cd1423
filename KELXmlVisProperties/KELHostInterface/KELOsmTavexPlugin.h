#pragma once

#include <cstddef>
#include <string_view>

#include "KELHostApi.h"
#include "KELHostStatus.h"
#include "KELIProperty.h"
#include "KELOctetSequence.h"
#include "KELOmxTextStream.h"
#include "KELUnicodeString.h"

class KELOsmTavexDocument;

// The attributes of one element of a document being loaded.
class KEL_HOST_API KELOsmTavexAttributes {
 public:
  // Fills oValue with the attribute's text; it stays empty for an absent attribute.
  virtual HRESULT GetAttributeValue(const KELUnicodeString& iName, KELUnicodeString& oValue) = 0;

 protected:
  ~KELOsmTavexAttributes() = default;
};

// Receives the properties that a plug-in defines on the object being loaded.
class KEL_HOST_API KELOsmTavexLoader {
 public:
  virtual void DefineProperty(const char* iName, const _SEQUENCE_octet& iValue) = 0;

 protected:
  ~KELOsmTavexLoader() = default;
};

namespace KELOsmTavex {

// Base of the host's XML plug-ins. A plug-in saves the blocks of a Tavex document that belong to it
// and loads them back, one element at a time.
class KEL_HOST_API Plugin {
 public:
  virtual HRESULT SaveProperties(KELOmxTextStream& iStream, IUnknown* iObject) = 0;
  virtual HRESULT ReadElement(KELOsmTavexDocument* iDocument, const KELUnicodeString& iName, IUnknown* iObject,
                              KELOsmTavexAttributes& iAttributes) = 0;
  virtual HRESULT DefineElement(KELOsmTavexDocument* iDocument, const KELUnicodeString& iName, IUnknown* iObject,
                                KELOsmTavexLoader& iLoader) = 0;
  virtual HRESULT ResetValues() = 0;
  virtual ~Plugin();

 protected:
  Plugin() = default;
  Plugin(const Plugin&) = default;
  Plugin& operator=(const Plugin&) = default;

  // Inline: each is one call of the stream, made straight from the plug-in.
  void XmlTag(KELOmxTextStream& iStream, const char* iName) { iStream.StartTag(iName); }
  void XmlAttribute(KELOmxTextStream& iStream, const char* iName, const KELUnicodeString& iValue) {
    iStream.Attribute(iName,
                      std::string_view(iValue.CastToCharPtr(), static_cast<std::size_t>(iValue.GetLengthInChar())));
  }
  void XmlAttribute(KELOmxTextStream& iStream, const char* iName, double iValue) { iStream.Attribute(iName, iValue); }
  void XmlLastAttribute(KELOmxTextStream& iStream) { iStream.CloseStartTag(); }
  void XmlQuickEndTag(KELOmxTextStream& iStream) { iStream.CloseEmptyElement(); }
  void XmlEndTag(KELOmxTextStream& iStream, const char* iName) { iStream.EndTag(iName); }

  // Defines the octet sequence held by iValue on the loaded object, under iName.
  void define_property(const char* iName, CORBAAny& iValue, KELOsmTavexLoader& iLoader);
};

}  // namespace KELOsmTavex
