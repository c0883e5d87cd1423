#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "io/ByteSource.h"
#include "io/PendingInput.h"
#include "jobs/PieceRunner.h"
#include "xml/XmlLexicalScanner.h"

namespace TavexGps {

// Cuts an XML document into pieces that a parser reads one by one as documents of their own,
// and that together give what the whole gives. A cut lies at the start of a line in character
// data inside the root element, after a tag, outside any Plugin element, once a piece has at
// least its chunk size, not inside an element that has held a Plugin element, and not where the
// start tags open there are together longer than a quarter of the chunk size (at least 1 KiB, at
// most 64 KiB): such a stretch goes to one job. Each piece after the first is read after a prefix
// that repeats the XML declaration, the DOCTYPE and the start tags of the elements open at the
// cut with their ids and namespace declarations, all on one line; each piece before the last is
// followed by the end tags of the elements open at its end. The prefix puts the piece's first
// byte at the start of the parser's second line, so that a position in the piece is the
// parser's, one line up.
// The splitter gives up (GaveUp) on what it cannot cut safely: a document that is not UTF-8 or
// ASCII, one with an internal DTD subset (its entities and defaults would be missing from the
// pieces), or one without a place to cut within a bounded length.
class DocumentSplitter final : public PieceSource, private XmlLexicalScanner::Handler {
 public:
  DocumentSplitter(ByteSource& ioInput, std::size_t iChunkSize);

  bool Next(InputPiece& oPiece) override;
  bool GaveUp() const override { return Refused; }

 private:
  struct Cut {
    std::uint64_t At = 0;
    std::string Prefix;  // of the piece that starts at the cut
    std::string Suffix;  // of the piece that ends there
  };

  void OnMarkup(const XmlMarkup& iMarkup) override;
  void ReadMore();
  void ScanMore();
  void CheckStart();
  void CheckDeclaration(const XmlMarkup& iMarkup);
  // Cuts at the first line start in [iFrom, iTo) of the document, if there is one, with the
  // elements open there: the scanner's, but for the innermost iNewest ones. True when it cut.
  bool CutInText(std::uint64_t iFrom, std::uint64_t iTo, std::size_t iNewest);
  void TakePiece(std::uint64_t iEnd, InputPiece& oPiece);

  ByteSource& Input;
  std::size_t ChunkSize;
  std::size_t MaxPieceSize;
  std::size_t MaxPrefixSize;  // of the start tags open at a cut, together
  XmlLexicalScanner Scanner;
  // The bytes read and not yet in a piece, from the document's offset UnsentBegin; the scanner has
  // gone through them up to its Offset().
  PendingInput Unsent;
  std::uint64_t UnsentBegin = 0;
  std::string UnsentPrefix;
  std::deque<Cut> Cuts;
  std::uint64_t LastCut = 0;
  // The document's XML declaration and DOCTYPE, made one line each, for the prefixes.
  std::string Declaration;
  std::string Doctype;
  std::size_t DocumentStart = 0;  // after a byte order mark
  // A tag after which a cut may come, at the first line start before the next markup.
  bool CutAfterTag = false;
  std::uint64_t TagEnd = 0;
  bool Started = false;
  bool AtEnd = false;
  bool Finished = false;
  bool Refused = false;
};

}  // namespace TavexGps
