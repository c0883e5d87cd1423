#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/ByteSource.h"
#include "xml/XmlDocumentParser.h"
#include "xml/XmlLexicalScanner.h"

namespace TavexGps {

// The tag that the scanner found for an element, at offsets in the document.
struct LocatedTag {
  XmlMarkup::Kind Type = XmlMarkup::Kind::StartTag;  // StartTag, EmptyTag or EndTag
  std::uint64_t Begin = 0;                           // the '<'
  std::uint64_t End = 0;                             // one past the '>'
};

// An element that starts, as the parser reports it, with the tag the scanner found for it.
struct LocatedStart {
  std::string_view Prefix;
  std::string_view LocalName;
  const std::vector<XmlAttribute>& Attributes;
  // Null for an element of an entity's replacement text, which has no bytes of its own in the
  // document; else its tag and its qualified name there, as the scanner found it.
  const LocatedTag* Tag = nullptr;
  std::string_view Name;
};

// What a LocatedElementReader reports, in document order.
class LocatedElementHandler {
 public:
  virtual ~LocatedElementHandler() = default;
  // The document's bytes from offset iBase on, as far as they are read: the tags reported from
  // now on lie in them, until the next call.
  virtual void Bytes(std::string_view iBytes, std::uint64_t iBase) = 0;
  // The bytes before iOffset stand as they are: no tag reported from now on begins before it.
  virtual void Settled(std::uint64_t iOffset) = 0;
  virtual void StartElement(const LocatedStart& iStart) = 0;
  // iTag is null for an element of an entity's replacement text.
  virtual void EndElement(const LocatedTag* iTag) = 0;
  // What the reading stops with when the parser reads the document from iDecoderName, in which
  // bytes that look like ASCII may be parts of other characters, so that no tag can be located.
  virtual std::string EncodingRefused(std::string_view iDecoderName) = 0;
  // What it stops with where the scanner and the parser disagree about an element.
  virtual std::string_view ElementUnlocated() = 0;
  // The offset from which the handler needs the bytes kept, for what it decides only later about
  // them; nothing from there on is settled meanwhile. UINT64_MAX when it needs none.
  virtual std::uint64_t UnsettledFrom() const { return UINT64_MAX; }
};

// Reads a document in chunks, parsing it (XmlDocumentParser) and scanning the same bytes
// (XmlLexicalScanner), and pairs every element that the parser reports with the tag that the
// scanner found for it, which gives the element's bytes. The window of bytes keeps only those
// not yet settled and those the parser has not yet read. The scanner sees each chunk before the
// parser does, so every tag the parser comes to is found already. A disagreement between the two,
// in the kind of tag or in its name, stops the reading, so that no caller takes a byte for the
// wrong element; then and before the encoding is known to keep ASCII bytes, nothing is settled.
class LocatedElementReader final : private ByteSource, private XmlElementHandler, private XmlLexicalScanner::Handler {
 public:
  // iGuessedEndDepth: for a piece whose end the splitter guessed, how many elements its prefix
  // opens, which the parse confirms (XmlDocumentParser::ConfirmGuessedEnd); 0 for a whole
  // document or a known end.
  LocatedElementReader(ByteSource& ioInput, LocatedElementHandler& ioHandler, std::size_t iGuessedEndDepth = 0)
      : Input(ioInput), Handler(ioHandler), GuessedEndDepth(iGuessedEndDepth) {}

  // Reads the whole document; returns what the parser found wrong, with its line and column,
  // without text when it was read to its end, every byte settled.
  InputFault ReadDocument();

 private:
  // ByteSource: the parser's input.
  std::size_t Read(std::span<char> oBuffer) override;
  // XmlLexicalScanner::Handler: the tags wait for the parser.
  void OnMarkup(const XmlMarkup& iMarkup) override;
  // XmlElementHandler.
  void StartDocument() override;
  void StartElement(std::string_view iPrefix, std::string_view iLocalName, const std::vector<XmlAttribute>& iAttributes,
                    XmlPosition, bool iInDocument) override;
  void EndElement(bool iInDocument) override;

  // One tag as the scanner found it, until the parser reports the element it opens or closes.
  struct FoundTag {
    LocatedTag Tag;
    std::size_t NameLength;  // of the name after the '<'
  };

  // Reads the next chunk; false at the end of the document.
  bool Refill();
  // Where the bytes begin that may still be taken otherwise: at the first tag not yet paired.
  std::uint64_t Unsettled() const;
  void SettleTo(std::uint64_t iOffset);
  // The tag the scanner found for the element the parser reports now; null, after stopping the
  // parse, when the two disagree.
  const FoundTag* PairTag(bool iStart, std::string_view iPrefix, std::string_view iLocalName);
  // The name of a start tag paired, in the window.
  std::string_view NameOf(const FoundTag& iTag) const;

  ByteSource& Input;
  LocatedElementHandler& Handler;
  std::size_t GuessedEndDepth;
  XmlDocumentParser* Parser = nullptr;
  XmlLexicalScanner Scanner{*this};
  std::string Window;
  std::uint64_t WindowBase = 0;  // the document offset of Window's first byte
  std::size_t ParserAt = 0;      // in Window, the next byte for the parser
  std::uint64_t SettledTo = 0;   // the document offset up to which bytes are settled
  // From the document's start on once its encoding is known to keep ASCII bytes, until scanner
  // and parser disagree.
  bool Locating = false;
  // The tags found and not yet paired, from TagsPaired on: a chunk's worth at most.
  std::vector<FoundTag> Tags;
  std::size_t TagsPaired = 0;
  // The tag paired last; when EmptyOpen, an empty-element tag whose element the parser is yet to close.
  FoundTag Current{};
  bool EmptyOpen = false;
};

}  // namespace TavexGps
