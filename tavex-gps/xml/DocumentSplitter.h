#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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
// Scanning every byte on the one thread that cuts would hold the jobs back, so most cuts are
// guessed: once it has cut between two elements of one name, on a line that holds only blanks
// before the second's start tag, the splitter cuts again where that line's start comes again a
// chunk's worth on, with the same prefix and suffix, and scans nothing in between. Such a piece
// says how many elements its prefix opens (InputPiece::GuessedEndDepth), and its job confirms
// the cut (GuessedEndCheck) or fails the piece. Where the line does not come again within a
// chunk's worth more, the splitter scans on from the last cut, taken to be what it guessed. A
// piece whose guess broke comes back (CutAgain) with those after it: the cut at its start holds,
// since the piece before it went through, and from there the splitter scans every cut over the
// bytes given back before it guesses again, so that one line that looks like the guessed one
// costs a few pieces, not the jobs. After a second broken guess it scans to the end.
class DocumentSplitter final : public PieceSource, private XmlLexicalScanner::Handler {
 public:
  DocumentSplitter(ByteSource& ioInput, std::size_t iChunkSize);

  bool Next(InputPiece& oPiece) override;
  bool GaveUp() const override { return Refused; }
  bool CutAgain(std::span<const InputPiece* const> iPieces) override;

 private:
  struct Cut {
    std::uint64_t At = 0;
    std::string Prefix;     // of the piece that starts at the cut
    std::string Suffix;     // of the piece that ends there
    std::size_t Depth = 0;  // how many elements are open there
    bool Guessed = false;
  };

  void OnMarkup(const XmlMarkup& iMarkup) override;
  void ReadMore();
  void ScanMore();
  void CheckStart();
  void CheckDeclaration(const XmlMarkup& iMarkup);
  // Cuts at the first line start in [iFrom, iTo) of the document, if there is one, with the
  // elements open there: the scanner's, but for the innermost iNewest ones. True when it cut.
  bool CutInText(std::uint64_t iFrom, std::uint64_t iTo, std::size_t iNewest);
  // Whether the cut just made lies between the tag before it and iNext, a tag of the same name,
  // on a line with only blanks before iNext: then the next cuts are guessed from it.
  bool StartsGuessing(const XmlMarkup& iNext) const;
  // Cuts at the next line that begins as the one at the last cut, a chunk's worth on: true when
  // it cut, or when that line came not soon enough and the scanner is to go on from the last cut
  // (ScanFromLastCut); false when more bytes are needed, or at the end of the document.
  bool GuessCut();
  void ScanFromLastCut(std::string_view iPrefix);
  void TakePiece(std::uint64_t iEnd, InputPiece& oPiece);

  ByteSource& Input;
  std::size_t ChunkSize;
  std::size_t MaxPieceSize;
  std::size_t MaxPrefixSize;  // of the start tags open at a cut, together
  std::size_t GuessReach;     // how far past a chunk's worth the line of a guessed cut may come
  // Made again, from a piece's prefix, to scan on from a guessed cut.
  std::optional<XmlLexicalScanner> Scanner;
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
  // A tag after which a cut may come, at the first line start before the next markup; for a
  // guess, its name, whether it ended an element, and the depth after it.
  bool CutAfterTag = false;
  std::uint64_t TagEnd = 0;
  std::string TagName;
  bool TagEndedElement = false;
  std::size_t DepthAfterTag = 0;
  // While cuts are guessed: the cut they are guessed from, and the start of its line up to the
  // name of its tag ("\n", the blanks, "<", the name).
  bool Guessing = false;
  // Once a guess broke, guesses start again only from a cut past the bytes given back, which the
  // splitter scanned; once a second broke, never: a document full of lines like the guessed one
  // is cut where scanned.
  std::uint64_t GuessesFrom = 0;
  bool GuessBroke = false;
  Cut GuessedFrom;
  std::string GuessedLine;
  // Feeding the scanner a prefix, whose markup is not the document's.
  bool Reseeding = false;
  bool Started = false;
  bool AtEnd = false;
  bool Finished = false;
  bool Refused = false;
};

}  // namespace TavexGps
