#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/CommandSetup.h"
#include "commands/DocumentEdits.h"
#include "io/ByteSource.h"
#include "listing/ListedObjects.h"
#include "xml/LocatedElementReader.h"

namespace TavexGps {

// Finds where the blocks of the listed objects go in a document, for one job alone or for a piece
// of the document: a LocatedElementReader gives each element with its tag's bytes, and what the
// parser says about the element decides the edits. The listing is only looked up.
class DocumentEditor final : private LocatedElementHandler {
 public:
  // iGuessedEndDepth: as LocatedElementReader takes it, for a piece.
  DocumentEditor(ByteSource& ioInput, const ListedObjects& iListed, DocumentEdits& ioEdits,
                 std::size_t iGuessedEndDepth = 0)
      : Reader(ioInput, *this, iGuessedEndDepth), Listed(iListed), Edits(ioEdits) {}

  // Reads the whole document; returns what the parser found wrong, with its line and column,
  // without text when the document was read to its end and handed on whole.
  InputFault Edit() { return Reader.ReadDocument(); }
  // The blocks found so far, those of an entity's replacement text too.
  std::uint64_t Blocks() const { return BlockCount; }

 private:
  // An element that the parser has opened and not yet closed, with what its edits need.
  struct ElementToEdit {
    bool HasId = false;
    // The listed object of the element's id, if any, which its blocks belong to.
    const ListedObjects::Object* Listed = nullptr;
    // Whether the element has bytes of its own in the document, where a block can go.
    bool InDocument = false;
    bool BlockReplaced = false;
    // For a listed element, its name for the end tag of an empty-element tag, and its id when
    // ids are matched by pattern.
    std::string Name;
    std::string Id;
  };

  // LocatedElementHandler: the bytes go to the edits as they stand, but for the edits given.
  void Bytes(std::string_view iBytes, std::uint64_t iBase) override { Edits.Bytes(iBytes, iBase); }
  void Settled(std::uint64_t iOffset) override { Edits.CopyTo(iOffset); }
  std::uint64_t UnsettledFrom() const override { return Edits.UnsettledFrom(); }
  void StartElement(const LocatedStart& iStart) override;
  void EndElement(const LocatedTag* iTag) override;
  std::string EncodingRefused(std::string_view iDecoderName) override;
  std::string_view ElementUnlocated() override;

  LocatedElementReader Reader;
  const ListedObjects& Listed;
  DocumentEdits& Edits;
  std::vector<ElementToEdit> Open;
  std::size_t Depth = 0;
  std::size_t BlockDepth = 0;  // of the block open, 0 when none is
  bool BlockEdited = false;    // whether the open block was handed on as an edit
  std::uint64_t BlockCount = 0;
};

// Writes the run's document to its output as it is, but with the blocks of the objects in
// ioListed saved anew from their groups, and marks each listed object found in the document, as
// one job. Returns why it stopped early (malformed XML where, or a read error), without text when
// the whole document was written. The edits pass through what iThrough makes of the writer.
using EditsThrough = std::function<DocumentEdits&(DocumentEdits& ioWriter)>;
InputFault EditDocument(CommandRun& ioRun, ListedObjects& ioListed, const EditsThrough& iThrough);

}  // namespace TavexGps
