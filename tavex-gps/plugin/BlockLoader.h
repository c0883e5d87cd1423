#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "KELOsmTavexPlugin.h"
#include "xml/XmlDocumentParser.h"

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

// For a BlockLoader that reads one piece of a document for a job: what only the writer, which
// takes the pieces in document order, may do. The loader leaves these to it.
class BlockDeferrals {
public:
  virtual ~BlockDeferrals() = default;
  // A block starts whose parent has no id; its number counts the document's blocks before it.
  virtual void StartNumberedBlock(bool iNewObject) = 0;
  // A block starts for the object iId, at iPosition of the piece's parse.
  virtual void StartBlock(std::string_view iId, bool iNewObject, XmlPosition iPosition) = 0;
  // A child element of a block whose name is none of the plug-in's groups; the plug-in says so
  // on standard error, which only the writer may have it do.
  virtual void UnknownElement(std::string_view iLocalName) = 0;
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

  BlockLoader(KELOsmTavex::Plugin& iPlugin, BlockReceiver& ioReceiver, std::string iInputName);
  BlockLoader(const BlockLoader&) = delete;
  BlockLoader& operator=(const BlockLoader&) = delete;

  // Elements of an entity's replacement text count as much as the document's own: the host
  // loads what the document means.
  void StartElement(std::string_view iPrefix, std::string_view iLocalName, const std::vector<Attribute>& iAttributes,
                    Position iPosition, bool iInDocument) override;
  void EndElement(bool iInDocument) override;
  // Ends a block that the input broke off in, so that what was handed on is whole.
  void Finish();

  std::uint64_t BlocksLoaded() const { return BlockCount; }

  // For a job's piece: blocks starting and unknown elements go to ioDeferrals.
  void DeferTo(BlockDeferrals& ioDeferrals) { Deferrals = &ioDeferrals; }
  // For the writer of the pieces, on the deferrals of each piece in turn.
  void ReplayNumberedBlock(std::uint64_t iNumber, bool iNewObject);
  // The block of iId at iPosition was printed with its id changed.
  void ReplayIdWarning(std::string_view iId, Position iPosition);
  void ReplayUnknownElement(std::string_view iLocalName);
  // For a load that starts the document again after jobs: standard error holds already the
  // first iWarnings id messages and the plug-in's first iUnknownElements refusals.
  void PassOver(std::uint64_t iWarnings, std::uint64_t iUnknownElements);
  std::uint64_t WarningsGiven() const { return Warnings; }
  std::uint64_t UnknownElementsGiven() const { return UnknownElements; }

private:
  // Passes on what the plug-in defines, and notes that it defined something.
  class DefinitionForwarder final : public KELOsmTavexLoader {
  public:
    explicit DefinitionForwarder(BlockReceiver& ioReceiver) : Receiver(ioReceiver) {}
    void DefineProperty(const char* iName, const _SEQUENCE_octet& iValue) override;

    bool Defined = false;
    // The name of the element handed to the plug-in, whose length is known already when the
    // plug-in defines the property under it.
    const KELUnicodeString* ElementName = nullptr;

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
  void StartIdBlock(std::string_view iId, bool iNewObject, Position iPosition);
  void StartNumberedBlock(std::uint64_t iNumber, bool iNewObject);
  void WarnOfChangedId(std::string_view iId, Position iPosition);
  void LoadElement(std::string_view iLocalName, const std::vector<Attribute>& iAttributes);
  void LoadUnknownElement(std::string_view iLocalName, const std::vector<Attribute>& iAttributes);
  void HandToPlugin(std::string_view iLocalName, const std::vector<Attribute>& iAttributes);

  KELOsmTavex::Plugin& Plugin;
  BlockReceiver& Receiver;
  DefinitionForwarder Forwarder;
  std::string InputName;
  std::vector<OpenElement> Open;
  std::size_t Depth = 0;
  std::size_t BlockDepth = 0;  // depth of the open block's Plugin element, 0 when none is open
  std::uint64_t BlockCount = 0;
  KELUnicodeString ElementName;
  BlockDeferrals* Deferrals = nullptr;
  std::uint64_t Warnings = 0;
  std::uint64_t UnknownElements = 0;
  std::uint64_t WarningsToPassOver = 0;
  std::uint64_t UnknownElementsToPassOver = 0;
};

}  // namespace TavexGps
