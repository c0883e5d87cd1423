#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diff/BlockGroups.h"
#include "plugin/BlockLoader.h"
#include "xml/XmlDocumentParser.h"

namespace TavexGps {

// Where a document's blocks go as diff takes them, in document order: how each starts, its form
// (BlockGroups.h) when it ends, and the elements the plug-in does not know, between.
class DocumentBlocks {
 public:
  virtual ~DocumentBlocks() = default;
  // A block starts whose parent has no id: the iNumber-th block of the document.
  virtual void StartNumberedBlock(std::uint64_t iNumber) = 0;
  // A block starts for the object iId.
  virtual void StartIdBlock(std::string_view iId) = 0;
  // The open block ended; iForm holds its groups.
  virtual void EndBlock(std::string_view iForm) = 0;
  // A child element of the open block whose name is none of the plug-in's groups.
  virtual void UnknownElement(std::string_view iLocalName) = 0;
  // True once the blocks are wanted no more: whoever reads them may stop.
  virtual bool Stopped() const { return false; }
};

// What a BlockLoader finds, as blocks' forms for ioBlocks. The loader defers to it whatever must
// be said on standard error, so nothing is said from the loading thread; the parser it watches is
// stopped once ioBlocks are wanted no more.
class BlockFormer final : public BlockReceiver, public BlockDeferrals {
 public:
  explicit BlockFormer(DocumentBlocks& ioBlocks) : Blocks(ioBlocks) {}

  void Watch(XmlDocumentParser* ioParser) { Parser = ioParser; }

  void StartNumberedBlock(std::uint64_t iNumber, bool) override;
  void StartIdBlock(std::string_view iId, bool, XmlPosition) override;
  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override {
    Groups.Define(iName, iOctets);
  }
  void EndBlock() override;
  void UnknownElement(std::string_view iLocalName, const std::vector<XmlAttribute>&) override {
    Blocks.UnknownElement(iLocalName);
  }

 private:
  void StopIfUnwanted();

  DocumentBlocks& Blocks;
  XmlDocumentParser* Parser = nullptr;
  BlockGroups Groups;
  std::string Form;
};

// The blocks of a part of a document, kept as they come, to be handed on later in their order,
// numbered on from the blocks before the part.
class RecordedBlocks final : public DocumentBlocks {
 public:
  void StartNumberedBlock(std::uint64_t iNumber) override;
  void StartIdBlock(std::string_view iId) override;
  void EndBlock(std::string_view iForm) override;
  void UnknownElement(std::string_view iLocalName) override;

  // Hands on what was kept, the iBlocksBefore blocks before the part counted into the numbers.
  void HandOn(DocumentBlocks& oBlocks, std::uint64_t iBlocksBefore) const;
  // Keeps nothing, in the storage kept so far.
  void Clear() { Kept.clear(); }

 private:
  void Keep(char iTag, std::string_view iText);

  std::string Kept;
};

}  // namespace TavexGps
