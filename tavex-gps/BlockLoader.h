#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "KELOsmTavexPlugin.h"
#include "StandInAttributes.h"

namespace TavexGps {

// What a BlockLoader makes of a document, handed on block by block as the plug-in defines it.
class BlockReceiver {
public:
  virtual ~BlockReceiver() = default;
  // A block starts, for the object iId as a listing names it. iNewObject is false when an earlier
  // block stood in the same element, which the block then describes too.
  virtual void StartBlock(std::string_view iId, bool iNewObject) = 0;
  // The plug-in defined the property iName for the open block's object.
  virtual void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) = 0;
  // A child element of the open block of which the plug-in defined nothing.
  virtual void SkipUnknownElement() {}
  virtual void EndBlock() {}
  // An element of the document ended: what was handed on so far is whole.
  virtual void EndElement() {}
};

// Follows the elements of a document as the parser reports them and hands each GraphicPropertySet
// block to the plug-in, as a host loads it: for each child element of the block, ResetValues,
// ReadElement with its attributes and DefineElement, under the element's local name. It keeps
// only the open elements' ids and the state of the open block, so memory does not grow with the
// document.
class BlockLoader {
public:
  // One attribute as the parser gives it: texts that are not NUL-terminated.
  struct Attribute {
    std::string_view Prefix;
    std::string_view LocalName;
    std::string_view Value;
  };
  // Where in the input an element starts, for messages.
  struct Position {
    std::size_t Line;
    std::size_t Column;
  };

  BlockLoader(KELOsmTavex::Plugin& iPlugin, BlockReceiver& ioReceiver, std::string iInputName);

  void StartElement(std::string_view iPrefix, std::string_view iLocalName, const std::vector<Attribute>& iAttributes,
                    Position iPosition);
  void EndElement();

  std::uint64_t BlocksLoaded() const { return BlockCount; }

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
  DefinitionForwarder Forwarder;
  std::string InputName;
  std::vector<OpenElement> Open;
  std::size_t Depth = 0;
  std::size_t BlockDepth = 0;  // depth of the open block's Plugin element, 0 when none is open
  std::uint64_t BlockCount = 0;
  KELUnicodeString ElementName;
  StandIn::Attributes ElementAttributes;
  std::string ObjectId;
};

}  // namespace TavexGps
