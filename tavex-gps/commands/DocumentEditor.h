#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/CommandSetup.h"
#include "commands/DocumentEdits.h"
#include "io/ByteSource.h"
#include "listing/ListedObjects.h"
#include "xml/XmlDocumentParser.h"
#include "xml/XmlLexicalScanner.h"

namespace TavexGps {

// Finds where the blocks of the listed objects go in a document, for one job alone or for a piece
// of the document: reads it in chunks into a window that keeps only the bytes not yet handed on
// as they are and those the parser has not yet read; the scanner sees each chunk as it comes in.
// Every element the parser reports is paired with the tag the scanner found for it, which gives
// the element's bytes; what the parser says about the element decides the edits. The listing is
// only looked up.
class DocumentEditor final : public ByteSource, public XmlElementHandler, public XmlLexicalScanner::Handler {
 public:
  DocumentEditor(ByteSource& ioInput, const ListedObjects& iListed, DocumentEdits& ioEdits)
      : Input(ioInput), Listed(iListed), Edits(ioEdits) {}

  // Reads the whole document; returns what the parser found wrong ("LINE:COLUMN: ..."), empty
  // when the document was read to its end and handed on whole.
  std::string Edit();
  // The blocks found so far, those of an entity's replacement text too.
  std::uint64_t Blocks() const { return BlockCount; }

  // ByteSource: the parser's input.
  std::size_t Read(std::span<char> oBuffer) override;
  // XmlLexicalScanner::Handler: tags wait for the parser; other markup is copied as text is.
  void OnMarkup(const XmlMarkup& iMarkup) override;
  // XmlElementHandler.
  void StartDocument() override;
  void StartElement(std::string_view iPrefix, std::string_view iLocalName, const std::vector<XmlAttribute>& iAttributes,
                    XmlPosition, bool iInDocument) override;
  void EndElement(bool iInDocument) override;

 private:
  // One tag as the scanner found it, until the parser reports the element it opens or closes.
  struct FoundTag {
    XmlMarkup::Kind Type;
    std::uint64_t Begin;
    std::uint64_t End;
  };

  // An element that the parser has opened and not yet closed.
  struct OpenElement {
    bool HasId = false;
    // The listed object of the element's id, if any, which its blocks belong to.
    const ListedObjects::Object* Listed = nullptr;
    // Whether the element has bytes of its own in the document, where a block can go.
    bool InDocument = false;
    bool BlockReplaced = false;
    // For a listed element, its name for the end tag of an empty-element tag.
    std::string Name;
  };

  // Reads the next chunk; false at the end of the document.
  bool Refill();
  // Where the bytes begin that may still be written otherwise: at the first tag not yet paired.
  std::uint64_t Settled() const;
  // Hands on the bytes before iOffset as they stand, once the document's encoding is known to do.
  void CopyTo(std::uint64_t iOffset);
  // The tag the scanner found for the element the parser reports now; null, after stopping the
  // parse, when the two disagree, so that no byte is written in the wrong place.
  const FoundTag* PairTag(bool iStart, std::string_view iPrefix, std::string_view iLocalName);
  void Refuse();

  ByteSource& Input;
  const ListedObjects& Listed;
  DocumentEdits& Edits;
  XmlDocumentParser* Parser = nullptr;
  XmlLexicalScanner Scanner{*this};
  std::string Window;
  std::uint64_t WindowBase = 0;  // the document offset of Window's first byte
  std::size_t ParserAt = 0;      // in Window, the next byte for the parser
  std::uint64_t Copied = 0;      // the document offset up to which bytes are handed on
  bool Writing = false;          // from the document's start on, once its encoding is known to do
  // The tags found and not yet paired, from TagsPaired on: a chunk's worth at most.
  std::vector<FoundTag> Tags;
  std::size_t TagsPaired = 0;
  // The tag paired last; when EmptyOpen, an empty-element tag whose element the parser is yet to close.
  FoundTag Current{};
  bool EmptyOpen = false;
  std::vector<OpenElement> Open;
  std::size_t Depth = 0;
  std::size_t BlockDepth = 0;  // of the block open, 0 when none is
  bool BlockEdited = false;    // whether the open block was handed on as an edit
  std::uint64_t BlockCount = 0;
};

// Writes the run's document to its output as it is, but with the blocks of the objects in
// ioListed saved anew from their groups, and marks each listed object found in the document, as
// one job. Returns why it stopped early ("FILE:LINE:COLUMN: ..." or a read error), empty when the
// whole document was written.
std::string EditDocument(CommandRun& ioRun, ListedObjects& ioListed);

// The same in pieces on iOptions.Jobs jobs when it can be, else as one job.
std::string WriteEdited(const CommandOptions& iOptions, CommandRun& ioRun, ListedObjects& ioListed);

}  // namespace TavexGps
