#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TavexGps {

// One piece of markup as the scanner finds it, from its '<' to its '>'. Offsets count bytes from
// the start of everything fed to the scanner.
struct XmlMarkup {
  enum class Kind {
    StartTag,               // <name ...>
    EmptyTag,               // <name .../>
    EndTag,                 // </name>
    Comment,                // <!-- ... -->
    CData,                  // <![CDATA[ ... ]]>
    ProcessingInstruction,  // <?target ...?>, the XML declaration among them
    Doctype,                // <!DOCTYPE ...>, with any internal subset
    Other,                  // any other <!...>, which no well-formed document holds
  };
  Kind Type = Kind::StartTag;
  std::uint64_t Begin = 0;  // the '<'
  std::uint64_t End = 0;    // one past the closing '>'
  // Tags: the qualified name; processing instructions: the target; else empty.
  std::string_view Name;
  // Tags, processing instructions and DOCTYPEs: the markup's bytes from '<' to '>', only the first
  // kMaxTextLength of them when Clipped. Comments and CDATA sections: empty, they are not kept.
  std::string_view Text;
  bool Clipped = false;
  // Tags: the element's depth, 1 for the root element. Other markup: the depth of the element
  // it stands in, 0 outside the root.
  std::size_t Depth = 0;
  // DOCTYPE: whether it has an internal subset ("[...]").
  bool InternalSubset = false;
};

// Finds the markup of an XML document in its bytes, fed in chunks of any size, and follows the
// elements that are open. It is lexical, not a parser: it knows comments, CDATA sections,
// processing instructions, the DOCTYPE with its internal subset (and the comments, processing
// instructions and quoted literals in it), quoted attribute values, which may hold '>', and start,
// end and empty-element tags; it checks nothing else. On a malformed document it goes on and
// gives markup a parser would have refused, so its findings hold for well-formed documents only:
// a caller that must be right checks them with a parser. The input is taken as an ASCII-compatible
// encoding (UTF-8, ASCII); it never splits a character, since every byte it looks for is ASCII.
// Memory: the open elements' start tags and the markup in progress, each at most kMaxTextLength.
class XmlLexicalScanner {
 public:
  // Texts of markup longer than this are clipped (XmlMarkup::Clipped), so that a hostile document
  // cannot make the scanner keep more.
  static constexpr std::size_t kMaxTextLength = std::size_t{1} << 20;

  class Handler {
   public:
    virtual ~Handler() = default;
    // Called once for each piece of markup, in document order, when its '>' has been fed; the
    // views in iMarkup are valid during the call only.
    virtual void OnMarkup(const XmlMarkup& iMarkup) = 0;
  };

  // An element whose start tag has been fed and whose end tag has not. Its tag is a view into the
  // chunk it came in while that chunk is being scanned, and a copy of its own after: most elements
  // end in the chunk they start in, and copying each start tag would cost more than scanning it.
  class OpenElement {
   public:
    // The qualified name.
    std::string_view Name() const { return Tag.substr(1, NameLength); }
    // The start tag's bytes, clipped as XmlMarkup::Text is.
    std::string_view StartTag() const { return Tag; }
    // Whether the handler marked the element (MarkOpen) while it was open.
    bool Marked() const { return Mark; }

   private:
    friend class XmlLexicalScanner;
    // Copies the tag out of the bytes it was found in, which are about to go.
    void KeepTag();

    std::string_view Tag;
    std::size_t NameLength = 0;
    // A vector, not a string: moving it, as the stack of open elements grows, keeps its bytes where
    // they are, so Tag stays valid.
    std::vector<char> Copy;
    bool Copied = false;
    bool Mark = false;
  };

  explicit XmlLexicalScanner(Handler& ioHandler);

  // Scans the next bytes of the document, calling the handler for each piece of markup they end.
  void Feed(std::string_view iBytes);

  // The number of bytes fed so far: the offset of the next byte.
  std::uint64_t Offset() const { return Fed; }
  // Counts the next byte fed as offset iOffset, in character data: for a scanner given a piece's
  // prefix first, whose bytes stand for the document's up to the cut at iOffset.
  void MoveTo(std::uint64_t iOffset) { Fed = iOffset; }
  // Whether the scanner stands in character data, between pieces of markup (also before the first).
  bool InContent() const { return State == ScanState::Content; }
  // Where the tag in progress begins, also markup that may still turn out to be a tag; Offset()
  // when none is in progress. Bytes before it belong to no tag that is yet to be reported.
  std::uint64_t TagInProgressBegin() const {
    const bool inTag = State == ScanState::MarkupStart || State == ScanState::Tag || State == ScanState::TagQuoted;
    return inTag ? MarkupBegin : Fed;
  }
  // The open elements, the root first.
  std::span<const OpenElement> Open() const { return {OpenElements.data(), Depth}; }
  // Whether an end tag did not match the open element (or came with none open); the scanner then
  // closed the innermost element anyway.
  bool Mismatched() const { return EndTagMismatch; }

  // From now on, tags are reported only when named iName (kept as a view: a name that lives as
  // long as the scanner) or when they end at offset iEveryTagFrom or later; other markup always is.
  // The scanner follows the open elements all the same. Until this is called, every tag is.
  void ReportTagsOnly(std::string_view iName, std::uint64_t iEveryTagFrom) {
    ReportedName = iName;
    EveryTagFrom = iEveryTagFrom;
  }
  // Marks the open element at iDepth (1 for the root), for the handler's own use.
  void MarkOpen(std::size_t iDepth);
  // How many of the open elements are marked.
  std::size_t MarkedOpen() const { return MarkedCount; }

 private:
  enum class ScanState {
    Content,
    MarkupStart,  // after "<", deciding which markup this is
    Tag,          // in a start or end tag, outside quotes
    TagQuoted,    // in a quoted attribute value
    Comment,      // waiting for "-->"
    CData,        // waiting for "]]>"
    Instruction,  // waiting for "?>"
    Declaration,  // in <!DOCTYPE or another <!...>, outside quotes and the internal subset
    DeclarationQuoted,
    Subset,  // in the internal subset, outside quotes, comments and instructions
    SubsetQuoted,
    SubsetComment,
    SubsetInstruction,
  };

  // Character data and tags, in the states Content, Tag and TagQuoted: up to the end of the bytes
  // or to markup of another kind, whose "<" it leaves in MarkupStart.
  std::size_t ScanTagsAndText(std::string_view iBytes, std::size_t iAt);
  std::size_t ScanMarkupStart(std::string_view iBytes, std::size_t iAt);
  std::size_t ScanUntilTerminator(std::string_view iBytes, std::size_t iAt, std::string_view iTerminator);
  std::size_t ScanDeclaration(std::string_view iBytes, std::size_t iAt);

  // Whether the bytes of the markup in progress, once it is known, are kept: all but comments
  // and CDATA sections, which may be long and which nobody asks for.
  bool KeepsText() const { return State != ScanState::Comment && State != ScanState::CData; }
  // Whether the markup so far is the start of iOpener.
  bool HeadMatches(std::string_view iOpener) const;
  // Markup begins at iBytes[iAt] ('<').
  void BeginMarkup(std::size_t iAt);
  // Keeps iBytes[iFrom, iTo) as part of the markup in progress, up to kMaxTextLength.
  void Keep(std::string_view iBytes, std::size_t iFrom, std::size_t iTo);
  // The markup in progress ends at iBytes[iAt] ('>'): what there is to report of it, the scanner
  // back in content.
  XmlMarkup FinishMarkup(std::string_view iBytes, std::size_t iAt);
  // The same for the markup's text alone, which comments and CDATA sections do not keep.
  std::string_view EndText(std::string_view iBytes, std::size_t iAt, bool& oClipped);
  // Reports markup other than tags, which ends at iBytes[iAt].
  void EndMarkup(std::string_view iBytes, std::size_t iAt);
  // Reports the tag that ends at iBytes[iAt] and follows the open elements.
  void ReportTag(std::string_view iBytes, std::size_t iAt);

  Handler& Events;
  ScanState State = ScanState::Content;
  XmlMarkup::Kind Kind = XmlMarkup::Kind::StartTag;
  std::uint64_t Fed = 0;
  std::uint64_t MarkupBegin = 0;
  // The markup in progress, for the part that came in earlier chunks; MarkupFrom is where it
  // starts in the current chunk when it started there.
  std::string Kept;
  bool KeptClipped = false;
  std::size_t MarkupFrom = 0;
  bool StartedInChunk = false;
  // The first bytes of the markup in progress, while they decide its kind, and how much of a
  // terminator ("-->", "]]>", "?>") or, in the internal subset, of an opener has been matched.
  std::array<char, 9> Head{};
  std::size_t HeadLength = 0;
  std::size_t Matched = 0;
  char Quote = 0;
  bool Subset = false;
  std::vector<OpenElement> OpenElements;
  std::size_t Depth = 0;
  // The open elements below this depth have their tags copied; those from it on may still be
  // views into the chunk being scanned.
  std::size_t CopiedBelow = 0;
  std::size_t MarkedCount = 0;
  std::string_view ReportedName;
  std::uint64_t EveryTagFrom = 0;
  bool EndTagMismatch = false;
};

// One attribute of a start tag's text, as written: the value is what stands between the quotes,
// with its references not yet decoded.
struct XmlRawAttribute {
  std::string_view Name;
  std::string_view Value;
  std::size_t Offset = 0;  // of the name, in the tag's text
};

// The element's name in a start tag's text, which begins with "<": up to white space, '/', '?'
// or '>'. The text may go on past the tag.
std::string_view RawTagName(std::string_view iTag);

// The attributes of a tag's text (XmlMarkup::Text or OpenElement::StartTag), one at a time:
// ioPosition starts at 0 and moves on. False after the last, or where the text is not well-formed.
bool NextRawAttribute(std::string_view iTag, std::size_t& ioPosition, XmlRawAttribute& oAttribute);

// The raw value of the attribute iName of a tag's text; false when it has none.
bool FindRawAttribute(std::string_view iTag, std::string_view iName, std::string_view& oValue);

}  // namespace TavexGps
