#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "KELOsmTavexPlugin.h"
#include "StandInAttributes.h"
#include "XmlDocumentParser.h"

namespace TavexGps {

// What a BlockLoader makes of a document, handed on block by block as the plug-in defines it.
class BlockReceiver {
public:
  virtual ~BlockReceiver() = default;
  // A block starts, for the object iId: the id of the block's parent element as the document
  // means it, or the block's number when the parent has none. iNewObject is false when an earlier
  // block stood in the same element, which the block then describes too. Returns false when the
  // receiver writes the id otherwise than as iId, because its form cannot carry all of it.
  virtual bool StartBlock(std::string_view iId, bool iNewObject) = 0;
  // The plug-in defined the property iName for the open block's object.
  virtual void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) = 0;
  // A child element of the open block of which the plug-in defined nothing.
  virtual void SkipUnknownElement() {}
  // The open block ended, also when the input broke off inside it.
  virtual void EndBlock() {}
  // An element of the document ended: what was handed on so far is whole.
  virtual void EndElement() {}
};

// Where a BlockLoader's messages go. They belong on standard error in document order; a load in
// pieces keeps them for the writer, which gives them their place.
class LoadMessages {
public:
  virtual ~LoadMessages() = default;
  // A message about line iLine of the input: iRest follows "FILE:LINE".
  virtual void Warning(std::uint64_t iLine, const std::string& iRest) = 0;
  // A child element of a block whose name is no group the plug-in knows. The plug-in refuses such
  // an element, and says so on standard error itself.
  virtual void UnknownElement(const KELUnicodeString& iName, StandIn::Attributes& ioAttributes) = 0;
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

  // iBlocksBefore counts the blocks of the document before the part that this loader reads, for
  // the numbers of blocks without a parent id.
  BlockLoader(KELOsmTavex::Plugin& iPlugin, BlockReceiver& ioReceiver, LoadMessages& ioMessages,
              std::uint64_t iBlocksBefore = 0);

  // Elements of an entity's replacement text count as much as the document's own: the host
  // loads what the document means.
  void StartElement(std::string_view iPrefix, std::string_view iLocalName, const std::vector<Attribute>& iAttributes,
                    Position iPosition, bool iInDocument) override;
  void EndElement(bool iInDocument) override;
  // Ends a block that the input broke off in, so that what was handed on is whole.
  void Finish();

  std::uint64_t BlocksLoaded() const { return BlockCount - BlocksBefore; }

private:
  // Passes on what the plug-in defines, and notes that it defined something.
  class DefinitionForwarder final : public KELOsmTavexLoader {
  public:
    explicit DefinitionForwarder(BlockReceiver& ioReceiver) : Receiver(ioReceiver) {}
    void DefineProperty(const char* iName, const _SEQUENCE_octet& iValue) override;

    bool Defined = false;

  private:
    BlockReceiver& Receiver;
  };

  // The id of each open element, by depth; HasId false where the element has none.
  struct OpenElement {
    std::string Id;
    bool HasId = false;
    bool HoldsBlock = false;  // a block has started in it
  };

  void StartBlock(Position iPosition);
  void LoadElement(std::string_view iLocalName, const std::vector<Attribute>& iAttributes);

  KELOsmTavex::Plugin& Plugin;
  BlockReceiver& Receiver;
  LoadMessages& Messages;
  DefinitionForwarder Forwarder;
  std::vector<OpenElement> Open;
  std::size_t Depth = 0;
  std::size_t BlockDepth = 0;  // depth of the open block's Plugin element, 0 when none is open
  std::uint64_t BlocksBefore;
  std::uint64_t BlockCount;  // also those before
  KELUnicodeString ElementName;
  StandIn::Attributes ElementAttributes;
};

// Hands one element to the plug-in as a host loads it: ResetValues, ReadElement, DefineElement.
void LoadThroughPlugin(KELOsmTavex::Plugin& ioPlugin, const KELUnicodeString& iName, StandIn::Attributes& ioAttributes,
                       KELOsmTavexLoader& ioLoader);

}  // namespace TavexGps
