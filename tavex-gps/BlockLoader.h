#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KELOsmTavexPlugin.h"
#include "ObjectPrinter.h"
#include "OutputBuffer.h"
#include "StandInAttributes.h"
#include "XmlDocumentParser.h"

namespace TavexGps {

// Prints every property the plug-in defines as a group of the current object.
class PrintingLoader final : public KELOsmTavexLoader {
public:
  explicit PrintingLoader(ObjectPrinter& ioPrinter) : Printer(ioPrinter) {}
  void DefineProperty(const char* iName, const _SEQUENCE_octet& iValue) override;

private:
  ObjectPrinter& Printer;
};

// Follows the elements of a document as the parser reports them and hands each GraphicPropertySet
// block to the plug-in, as a host loads it: for each child element of the block, ResetValues,
// ReadElement with its attributes and DefineElement, under the element's local name. It keeps
// only the open elements' ids and the state of the open block, so memory does not grow with the
// document.
class BlockLoader final : public XmlElementHandler {
public:
  using Attribute = XmlAttribute;
  using Position = XmlPosition;

  BlockLoader(KELOsmTavex::Plugin& iPlugin, OutputBuffer& ioOutput, ObjectPrinter& ioPrinter, std::string iInputName);

  // Elements of an entity's replacement text count as much as the document's own: the host
  // loads what the document means.
  void StartElement(std::string_view iPrefix, std::string_view iLocalName, const std::vector<Attribute>& iAttributes,
                    Position iPosition, bool iInDocument) override;
  void EndElement(bool iInDocument) override;
  // Ends the object of a block that the input broke off in, so that what was printed is whole.
  void Finish() { Printer.EndObject(); }

  std::uint64_t BlocksLoaded() const { return BlockCount; }

private:
  // The id of each open element, by depth; HasId false where the element has none.
  struct OpenElement {
    std::string Id;
    bool HasId = false;
  };

  void StartBlock(Position iPosition);
  void LoadElement(std::string_view iLocalName, const std::vector<Attribute>& iAttributes);

  KELOsmTavex::Plugin& Plugin;
  OutputBuffer& Output;
  ObjectPrinter& Printer;
  PrintingLoader Loader;
  std::string InputName;
  std::vector<OpenElement> Open;
  std::size_t Depth = 0;
  std::size_t BlockDepth = 0;  // depth of the open block's Plugin element, 0 when none is open
  std::uint64_t BlockCount = 0;
  KELUnicodeString ElementName;
  StandIn::Attributes ElementAttributes;
};

}  // namespace TavexGps
