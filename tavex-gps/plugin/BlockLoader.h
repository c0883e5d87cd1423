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
  // receiver writes the id otherwise than as iId, because its form cannot carry all of it. The
  // loader does not call it: its BlockDeferrals do, those that name the block at once.
  virtual bool StartBlock(std::string_view /*iId*/, bool /*iNewObject*/) { return true; }
  // The plug-in defined the property iName for the open block's object.
  virtual void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) = 0;
  // A child element of the open block of which the plug-in defined nothing.
  virtual void SkipUnknownElement() {}
  // The open block ended.
  virtual void EndBlock() {}
  // The input broke off inside the open block, whose object the document may give more groups
  // than were handed on: a receiver that prints objects drops it, so that a cut document's output
  // never has apply remove what the rest of the block holds. Others end it as any block.
  virtual void BreakOffBlock() { EndBlock(); }
  // An element of the document ended: a receiver may hand on what it wrote.
  virtual void EndElement() {}
  // What was handed on must be written now: a receiver that holds blocks back, to work on several
  // at once, writes them. BlockLoader::Finish calls it; so does whoever writes to the receiver's
  // output or takes its text.
  virtual void WriteBatch() {}
};

// What a BlockLoader leaves to the one that runs it. A block's number and what is said of its id
// depend on the whole document before it, and the plug-in's message on an element it does not
// know goes to standard error: a loader that reads the document in order has them done at once,
// one that reads a part of it, or on a thread that must say nothing, keeps them for later.
class BlockDeferrals {
 public:
  virtual ~BlockDeferrals() = default;
  // A block starts whose parent has no id: the iNumber-th block of what the loader read.
  virtual void StartNumberedBlock(std::uint64_t iNumber, bool iNewObject) = 0;
  // A block starts for the object iId, at iPosition of the loader's parse.
  virtual void StartIdBlock(std::string_view iId, bool iNewObject, XmlPosition iPosition) = 0;
  // A child element of a block whose name is none of the plug-in's groups, which
  // BlockLoader::HandToPlugin has the plug-in refuse.
  virtual void UnknownElement(std::string_view iLocalName, const std::vector<XmlAttribute>& iAttributes) = 0;
};

// Follows the elements of a document as the parser reports them and hands each GraphicPropertySet
// block to the plug-in, as a host loads it: for each child element of the block, ResetValues,
// ReadElement with its attributes and DefineElement, under the element's local name; how a block
// starts, and the elements the plug-in does not know, it leaves to its deferrals. It keeps only
// the open elements' ids and the state of the open block, so memory does not grow with the
// document.
class BlockLoader final : public XmlElementHandler {
 public:
  using Attribute = XmlAttribute;
  using Position = XmlPosition;

  BlockLoader(KELOsmTavex::Plugin& iPlugin, BlockReceiver& ioReceiver, BlockDeferrals& ioDeferrals);
  BlockLoader(const BlockLoader&) = delete;
  BlockLoader& operator=(const BlockLoader&) = delete;

  // Elements of an entity's replacement text count as much as the document's own: the host
  // loads what the document means.
  void StartElement(std::string_view iPrefix, std::string_view iLocalName, const std::vector<Attribute>& iAttributes,
                    Position iPosition, bool iInDocument) override;
  void EndElement(bool iInDocument) override;
  // Breaks off a block that the input ended in (BlockReceiver::BreakOffBlock), and has the
  // receiver write what it holds.
  void Finish();

  std::uint64_t BlocksLoaded() const { return BlockCount; }

  // Hands one child element of a block to the plug-in, as a host loads it: ResetValues,
  // ReadElement with iAttributes and DefineElement; an element for which it defines nothing is
  // skipped with the receiver. Also for an element it does not know, of which it defines nothing
  // and says so on standard error.
  void HandToPlugin(std::string_view iLocalName, const std::vector<Attribute>& iAttributes);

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

  // An open element as the parent that a block may start in: its id, by depth, HasId false where
  // the element has none.
  struct BlockParent {
    std::string Id;
    bool HasId = false;
    bool HoldsBlock = false;  // a block has started in it
  };

  void StartBlock(Position iPosition);
  void LoadElement(std::string_view iLocalName, const std::vector<Attribute>& iAttributes);

  KELOsmTavex::Plugin& Plugin;
  BlockReceiver& Receiver;
  BlockDeferrals& Deferrals;
  DefinitionForwarder Forwarder;
  std::vector<BlockParent> Open;
  std::size_t Depth = 0;
  std::size_t BlockDepth = 0;  // depth of the open block's Plugin element, 0 when none is open
  std::uint64_t BlockCount = 0;
  KELUnicodeString ElementName;
};

}  // namespace TavexGps
