#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KELOsmTavexPlugin.h"
#include "StandInAttributes.h"

namespace TavexGps {

// Prints every property the plug-in defines as a group line of the listing.
class PrintingLoader final : public KELOsmTavexLoader {
public:
  explicit PrintingLoader(std::string& ioLines) : Lines(ioLines) {}
  void DefineProperty(const char* iName, const _SEQUENCE_octet& iValue) override;

private:
  std::string& Lines;
};

// Where a BlockLoader's findings go: the listing's lines, and what must keep its place among them
// when a document is loaded in pieces (a block's number, a message, an element for the plug-in
// to refuse, which it says on standard error).
class BlockReport {
public:
  virtual ~BlockReport() = default;
  // The text of the listing, appended to line by line.
  virtual std::string& Lines() = 0;
  // The object line of block number iNumber, whose parent has no id.
  virtual void NumberedObject(std::uint64_t iNumber) = 0;
  // A message for standard error about line iLine of the input: "FILE:LINE" and then iRest.
  virtual void Warning(std::uint64_t iLine, const std::string& iRest) = 0;
  // A child element of a block whose name is no group the plug-in knows.
  virtual void UnknownElement(const KELUnicodeString& iName, StandIn::Attributes& ioAttributes) = 0;
  // An element has ended: the lines so far are whole.
  virtual void ElementEnded() = 0;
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

  BlockLoader(KELOsmTavex::Plugin& iPlugin, BlockReport& ioReport);

  void StartElement(std::string_view iPrefix, std::string_view iLocalName, const std::vector<Attribute>& iAttributes,
                    Position iPosition);
  void EndElement();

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
  BlockReport& Report;
  PrintingLoader Loader;
  std::vector<OpenElement> Open;
  std::size_t Depth = 0;
  std::size_t BlockDepth = 0;  // depth of the open block's Plugin element, 0 when none is open
  std::uint64_t BlockCount = 0;
  KELUnicodeString ElementName;
  StandIn::Attributes ElementAttributes;
  std::string ObjectId;
};

// Hands one element to the plug-in as a host loads it: ResetValues, ReadElement, DefineElement.
void LoadThroughPlugin(KELOsmTavex::Plugin& ioPlugin, const KELUnicodeString& iName, StandIn::Attributes& ioAttributes,
                       KELOsmTavexLoader& ioLoader);

}  // namespace TavexGps
