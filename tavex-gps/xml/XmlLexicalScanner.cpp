#include "xml/XmlLexicalScanner.h"

#include "xml/MarkupBytes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

namespace TavexGps {

namespace {

constexpr std::string_view kCommentOpener = "<!--";
constexpr std::string_view kCDataOpener = "<![CDATA[";
constexpr std::string_view kDoctypeOpener = "<!DOCTYPE";

// A table of the bytes in iBytes, for loops that look at every byte of a tag.
constexpr std::array<bool, 256> ByteSet(std::string_view iBytes) {
  std::array<bool, 256> set{};
  for (const char byte : iBytes) set[static_cast<unsigned char>(byte)] = true;
  return set;
}

constexpr std::array<bool, 256> kNameEnds = ByteSet(" \t\n\r/>?");
constexpr std::array<bool, 256> kXmlSpaces = ByteSet(" \t\n\r");
constexpr std::array<bool, 256> kAttributeNameEnds = ByteSet(" \t\n\r=>/");

bool IsIn(const std::array<bool, 256>& iSet, char iByte) { return iSet[static_cast<unsigned char>(iByte)]; }

// Finds the next of some of the bytes MarkupBytes marks from a position on, in the masks of the
// 64-byte window that holds it; the windows follow each other from where the search starts, each
// built once.
class MarkupByteFinder {
 public:
  MarkupByteFinder(std::string_view iBytes, std::size_t iAt)
      : Bytes(iBytes), Window(iAt), Found(FindMarkupBytes(iBytes, iAt)) {}

  // The first byte at or after iFrom that iPick marks in a window's masks; Bytes.size() if none.
  template <typename Pick>
  std::size_t Next(std::size_t iFrom, Pick iPick) {
    if (!Reach(iFrom)) return Bytes.size();
    std::uint64_t wanted = iPick(Found) & (~std::uint64_t{0} << (iFrom - Window));
    while (wanted == 0) {
      if (!NextWindow()) return Bytes.size();
      wanted = iPick(Found);
    }
    return Window + static_cast<std::size_t>(std::countr_zero(wanted));
  }

  // The first '>' at or after iFrom, or Bytes.size(), and whether it stands outside quoted values
  // for a tag that is outside one at iFrom: the quotes before it are of one kind and paired. When
  // false, both kinds came or one is open, and the quotes must be followed one by one.
  std::size_t NextCloseOutsideQuotes(std::size_t iFrom, bool& oOutside) {
    std::uint64_t quotes = 0;  // the parity of these is that of the quotes passed
    std::uint64_t apostrophes = 0;
    std::uint64_t quotesSeen = 0;
    std::uint64_t apostrophesSeen = 0;
    std::size_t close = Bytes.size();
    bool more = Reach(iFrom);
    std::uint64_t from = more ? ~std::uint64_t{0} << (iFrom - Window) : 0;
    while (more) {
      const std::uint64_t closes = Found.Close & from;
      // The bits from iFrom up to the first '>', or to the window's end.
      const std::uint64_t before = closes == 0 ? from : from & ((closes & (~closes + 1)) - 1);
      quotes ^= Found.Quote & before;
      apostrophes ^= Found.Apostrophe & before;
      quotesSeen |= Found.Quote & before;
      apostrophesSeen |= Found.Apostrophe & before;
      if (closes != 0) {
        close = Window + static_cast<std::size_t>(std::countr_zero(closes));
        break;
      }
      more = NextWindow();
      from = ~std::uint64_t{0};
    }
    const bool quotesPaired = (std::popcount(quotes) & 1) == 0;
    const bool apostrophesPaired = (std::popcount(apostrophes) & 1) == 0;
    oOutside = (apostrophesSeen == 0 && quotesPaired) || (quotesSeen == 0 && apostrophesPaired);
    return close;
  }

 private:
  // Makes the window the one that holds iFrom: on from the windows before, which each search
  // passes, or back to iFrom itself. False when iFrom is past the bytes.
  bool Reach(std::size_t iFrom) {
    if (iFrom >= Window && iFrom - Window < 64) return true;
    if (iFrom >= Bytes.size()) return false;
    Window = iFrom >= Window ? Window + ((iFrom - Window) & ~std::size_t{63}) : iFrom;
    Found = FindMarkupBytes(Bytes, Window);
    return true;
  }
  bool NextWindow() {
    if (Window + 64 >= Bytes.size()) return false;
    Window += 64;
    Found = FindMarkupBytes(Bytes, Window);
    return true;
  }

  std::string_view Bytes;
  std::size_t Window;
  MarkupBytes Found;
};

constexpr auto kOpens = [](const MarkupBytes& iFound) { return iFound.Open; };
constexpr auto kTagStops = [](const MarkupBytes& iFound) { return iFound.Close | iFound.Quote | iFound.Apostrophe; };
constexpr auto kQuotes = [](const MarkupBytes& iFound) { return iFound.Quote; };
constexpr auto kApostrophes = [](const MarkupBytes& iFound) { return iFound.Apostrophe; };

// The name at the start of iText (after "<", "</" or "<?"): up to white space, '/', '?' or '>'.
// iReadable bytes from iText's start may be read, at least its size: where they are sixteen, the
// name's end is looked for among sixteen at once, also for names that end a short text.
std::string_view LeadingName(std::string_view iText, std::size_t iReadable) {
  std::size_t end = 0;
#if defined(__SSE2__)
  if (iReadable >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iText.data()));
    __m128i ends = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
    for (const char nameEnd : {'\t', '\n', '\r', '/', '>', '?'}) {
      ends = _mm_or_si128(ends, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(nameEnd)));
    }
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(ends));
    if (mask != 0) return iText.substr(0, std::min(static_cast<std::size_t>(std::countr_zero(mask)), iText.size()));
    end = std::min<std::size_t>(16, iText.size());
  }
#endif
  while (end < iText.size() && !kNameEnds[static_cast<unsigned char>(iText[end])]) ++end;
  return iText.substr(0, end);
}

// Whether two names are the same, lengths first. Names are short, and a loop here costs less than
// a call to compare memory, which the scanner would make for most tags.
bool SameName(std::string_view iName, std::string_view iOther) {
  if (iName.size() != iOther.size()) return false;
  for (std::size_t i = 0; i < iName.size(); ++i) {
    if (iName[i] != iOther[i]) return false;
  }
  return true;
}

// The name of an end tag (iText after "</"), which in a well-formed document is that of the open
// element iOpen: then it is known without looking for its end.
std::string_view EndTagName(std::string_view iText, std::size_t iReadable, std::string_view iOpen) {
  const bool named = iText.size() > iOpen.size() && SameName(iText.substr(0, iOpen.size()), iOpen) &&
                     kNameEnds[static_cast<unsigned char>(iText[iOpen.size()])];
  return named ? iText.substr(0, iOpen.size()) : LeadingName(iText, iReadable);
}

// Moves a match of iTerminator (whose bytes before the final '>' are all alike, as in "-->",
// "]]>" and "?>") on by one byte; true when the terminator is complete.
bool StepTerminator(char iCharacter, std::string_view iTerminator, std::size_t& ioMatched) {
  if (iCharacter == iTerminator[ioMatched]) {
    if (++ioMatched < iTerminator.size()) return false;
    ioMatched = 0;
    return true;
  }
  // "--->" still ends a comment: a further dash keeps the match of the dashes before.
  if (iCharacter != iTerminator[0]) ioMatched = 0;
  return false;
}

}  // namespace

XmlLexicalScanner::XmlLexicalScanner(Handler& ioHandler) : Events(ioHandler) {}

void XmlLexicalScanner::Feed(std::string_view iBytes) {
  // Markup carried over from an earlier chunk continues at this chunk's start.
  StartedInChunk = false;
  MarkupFrom = 0;
  std::size_t at = 0;
  while (at < iBytes.size()) {
    switch (State) {
      case ScanState::Content:
      case ScanState::Tag:
      case ScanState::TagQuoted: at = ScanTagsAndText(iBytes, at); break;
      case ScanState::MarkupStart: at = ScanMarkupStart(iBytes, at); break;
      case ScanState::Comment: at = ScanUntilTerminator(iBytes, at, "-->"); break;
      case ScanState::CData: at = ScanUntilTerminator(iBytes, at, "]]>"); break;
      case ScanState::Instruction: at = ScanUntilTerminator(iBytes, at, "?>"); break;
      default: at = ScanDeclaration(iBytes, at); break;
    }
  }
  if (State != ScanState::Content && KeepsText()) Keep(iBytes, MarkupFrom, iBytes.size());
  for (std::size_t depth = CopiedBelow; depth < Depth; ++depth) OpenElements[depth].KeepTag();
  CopiedBelow = Depth;
  Fed += iBytes.size();
}

std::size_t XmlLexicalScanner::ScanTagsAndText(std::string_view iBytes, std::size_t iAt) {
  const std::size_t size = iBytes.size();
  MarkupByteFinder finder(iBytes, iAt);
  std::size_t at = iAt;
  for (;;) {
    if (State == ScanState::Content) {
      const std::size_t open = finder.Next(at, kOpens);
      if (open == size) return size;
      BeginMarkup(open);
      at = open + 1;
      // Comments, sections, instructions and declarations, and a '<' that ends the bytes, go the
      // slower way that looks at each byte.
      if (at == size || iBytes[at] == '!' || iBytes[at] == '?') return at;
      State = ScanState::Tag;
      if (iBytes[at] == '/') {
        Kind = XmlMarkup::Kind::EndTag;
        ++at;
      } else {
        // The name's first byte is looked at again as part of the tag.
        Kind = XmlMarkup::Kind::StartTag;
      }
    }
    // On to the tag's '>', over its quoted values, which may hold one. Most tags hold quotes of
    // one kind, paired, and the first '>' after them ends the tag; others follow their quotes.
    bool quoted = State == ScanState::TagQuoted;
    bool outside = false;
    std::size_t stop = quoted ? size : finder.NextCloseOutsideQuotes(at, outside);
    if (!outside || stop == size) {
      stop = at;
      for (;;) {
        if (quoted) {
          stop = finder.Next(stop, Quote == '"' ? kQuotes : kApostrophes);
          if (stop == size) break;
          quoted = false;
          ++stop;
        }
        stop = finder.Next(stop, kTagStops);
        if (stop == size || iBytes[stop] == '>') break;
        Quote = iBytes[stop];
        quoted = true;
        ++stop;
      }
    }
    if (stop == size) {
      State = quoted ? ScanState::TagQuoted : ScanState::Tag;
      // What a '>' at the start of the next chunk needs to know: whether a '/' stood before it.
      if (!quoted) Quote = iBytes.back();
      return size;
    }
    // Quote holds the byte before this one when it came in an earlier chunk.
    const char before = stop > 0 ? iBytes[stop - 1] : Quote;
    if (Kind == XmlMarkup::Kind::StartTag && before == '/') Kind = XmlMarkup::Kind::EmptyTag;
    ReportTag(iBytes, stop);
    at = stop + 1;
  }
}

void XmlLexicalScanner::BeginMarkup(std::size_t iAt) {
  State = ScanState::MarkupStart;
  MarkupBegin = Fed + iAt;
  MarkupFrom = iAt;
  StartedInChunk = true;
  Kept.clear();
  KeptClipped = false;
  Head[0] = '<';
  HeadLength = 1;
  Matched = 0;
}

std::size_t XmlLexicalScanner::ScanMarkupStart(std::string_view iBytes, std::size_t iAt) {
  const char character = iBytes[iAt];
  const std::size_t length = HeadLength;
  if (length == 1) {
    switch (character) {
      case '/':
        Kind = XmlMarkup::Kind::EndTag;
        State = ScanState::Tag;
        return iAt + 1;
      case '?':
        Kind = XmlMarkup::Kind::ProcessingInstruction;
        State = ScanState::Instruction;
        return iAt + 1;
      case '!': Head[HeadLength++] = character; return iAt + 1;
      default:
        // The name's first byte is looked at again as part of the tag.
        Kind = XmlMarkup::Kind::StartTag;
        State = ScanState::Tag;
        Quote = '<';
        return iAt;
    }
  }
  // After "<!": a comment, a CDATA section or a DOCTYPE when the bytes spell its opener, else
  // some other declaration, scanned as one up to its '>'.
  for (const std::string_view opener : {kCommentOpener, kCDataOpener, kDoctypeOpener}) {
    if (length >= opener.size() || opener[length] != character || !HeadMatches(opener)) continue;
    Head[HeadLength++] = character;
    if (HeadLength == opener.size()) {
      if (opener == kCommentOpener) State = ScanState::Comment;
      if (opener == kCDataOpener) State = ScanState::CData;
      if (opener == kDoctypeOpener) {
        Kind = XmlMarkup::Kind::Doctype;
        State = ScanState::Declaration;
      }
    }
    return iAt + 1;
  }
  Kind = XmlMarkup::Kind::Other;
  State = ScanState::Declaration;
  return iAt;
}

std::size_t XmlLexicalScanner::ScanUntilTerminator(std::string_view iBytes, std::size_t iAt,
                                                   std::string_view iTerminator) {
  std::size_t at = iAt;
  while (at < iBytes.size()) {
    if (Matched == 0) {
      // Most of a comment or section is text without the terminator's first byte.
      const void* found = std::memchr(iBytes.data() + at, iTerminator[0], iBytes.size() - at);
      if (found == nullptr) break;
      at = static_cast<std::size_t>(static_cast<const char*>(found) - iBytes.data());
    }
    if (StepTerminator(iBytes[at], iTerminator, Matched)) {
      EndMarkup(iBytes, at);
      return at + 1;
    }
    ++at;
  }
  return iBytes.size();
}

std::size_t XmlLexicalScanner::ScanDeclaration(std::string_view iBytes, std::size_t iAt) {
  for (std::size_t at = iAt; at < iBytes.size(); ++at) {
    const char character = iBytes[at];
    switch (State) {
      case ScanState::Declaration:
        if (character == '"' || character == '\'') {
          Quote = character;
          State = ScanState::DeclarationQuoted;
        } else if (character == '[' && Kind == XmlMarkup::Kind::Doctype) {
          Subset = true;
          Matched = 0;
          State = ScanState::Subset;
        } else if (character == '>') {
          EndMarkup(iBytes, at);
          return at + 1;
        }
        break;
      case ScanState::DeclarationQuoted:
        if (character == Quote) State = ScanState::Declaration;
        break;
      case ScanState::SubsetQuoted:
        if (character == Quote) State = ScanState::Subset;
        break;
      case ScanState::SubsetComment:
        if (StepTerminator(character, "-->", Matched)) State = ScanState::Subset;
        break;
      case ScanState::SubsetInstruction:
        if (StepTerminator(character, "?>", Matched)) State = ScanState::Subset;
        break;
      default:
        // In the internal subset, Matched counts how much of "<!--" or "<?" has been seen.
        if (Matched == 1 && character == '?') {
          Matched = 0;
          State = ScanState::SubsetInstruction;
        } else if ((Matched == 1 && character == '!') || (Matched >= 2 && Matched < 4 && character == '-')) {
          if (++Matched == 4) {
            Matched = 0;
            State = ScanState::SubsetComment;
          }
        } else {
          Matched = character == '<' ? 1 : 0;
          if (character == '"' || character == '\'') {
            Quote = character;
            State = ScanState::SubsetQuoted;
          } else if (character == ']') {
            State = ScanState::Declaration;
          }
        }
        break;
    }
  }
  return iBytes.size();
}

bool XmlLexicalScanner::HeadMatches(std::string_view iOpener) const {
  return HeadLength <= iOpener.size() && std::string_view(Head.data(), HeadLength) == iOpener.substr(0, HeadLength);
}

void XmlLexicalScanner::Keep(std::string_view iBytes, std::size_t iFrom, std::size_t iTo) {
  const std::size_t room = kMaxTextLength - std::min(Kept.size(), kMaxTextLength);
  const std::size_t count = std::min(iTo - iFrom, room);
  if (count < iTo - iFrom) KeptClipped = true;
  Kept.append(iBytes.data() + iFrom, count);
}

XmlMarkup XmlLexicalScanner::FinishMarkup(std::string_view iBytes, std::size_t iAt) {
  XmlMarkup markup;
  markup.Type = Kind;
  markup.Begin = MarkupBegin;
  markup.End = Fed + iAt + 1;
  markup.Depth = Depth;
  markup.InternalSubset = Subset;
  if (State == ScanState::Comment) markup.Type = XmlMarkup::Kind::Comment;
  if (State == ScanState::CData) markup.Type = XmlMarkup::Kind::CData;
  const bool keepsText = KeepsText();
  bool clipped = false;
  const std::string_view text = EndText(iBytes, iAt, clipped);
  if (keepsText) {
    markup.Text = text;
    markup.Clipped = clipped;
  }
  return markup;
}

std::string_view XmlLexicalScanner::EndText(std::string_view iBytes, std::size_t iAt, bool& oClipped) {
  std::string_view text;
  oClipped = false;
  if (StartedInChunk) {
    const std::size_t length = iAt + 1 - MarkupFrom;
    text = std::string_view(iBytes.data() + MarkupFrom, std::min(length, kMaxTextLength));
    oClipped = length > kMaxTextLength;
  } else if (KeepsText()) {
    Keep(iBytes, 0, iAt + 1);
    text = Kept;
    oClipped = KeptClipped;
  }
  // Kept, which the views may borrow, is cleared when the next markup starts.
  State = ScanState::Content;
  Subset = false;
  return text;
}

void XmlLexicalScanner::EndMarkup(std::string_view iBytes, std::size_t iAt) {
  XmlMarkup markup = FinishMarkup(iBytes, iAt);
  if (markup.Type == XmlMarkup::Kind::ProcessingInstruction)
    markup.Name = LeadingName(markup.Text.substr(2), markup.Text.size() - 2);
  Events.OnMarkup(markup);
}

void XmlLexicalScanner::ReportTag(std::string_view iBytes, std::size_t iAt) {
  const bool fromKept = !StartedInChunk;
  bool clipped = false;
  const std::string_view text = EndText(iBytes, iAt, clipped);
  // The name follows "<" or "</", which the text holds: it ends with '>' or is clipped long after.
  const std::size_t opener = Kind == XmlMarkup::Kind::EndTag ? 2 : 1;
  const std::string_view afterOpener(text.data() + opener, text.size() - opener);
  const std::size_t readable = fromKept ? afterOpener.size() : iBytes.size() - MarkupFrom - opener;
  const bool endsOpen = Kind == XmlMarkup::Kind::EndTag && Depth > 0;
  const std::string_view name =
      endsOpen ? EndTagName(afterOpener, readable, OpenElements[Depth - 1].Name()) : LeadingName(afterOpener, readable);
  const std::uint64_t end = Fed + iAt + 1;
  // Most tags are not reported once the handler has said which it needs: no markup is made of them.
  const bool reported = end >= EveryTagFrom || SameName(name, ReportedName);
  const auto report = [&](std::size_t iDepth) {
    if (!reported) return;
    XmlMarkup markup;
    markup.Type = Kind;
    markup.Begin = MarkupBegin;
    markup.End = end;
    markup.Name = name;
    markup.Text = text;
    markup.Clipped = clipped;
    markup.Depth = iDepth;
    Events.OnMarkup(markup);
  };
  switch (Kind) {
    case XmlMarkup::Kind::StartTag: {
      if (OpenElements.size() == Depth) OpenElements.emplace_back();
      OpenElement& element = OpenElements[Depth];
      element.Tag = text;
      element.NameLength = name.size();
      element.Copied = false;
      element.Mark = false;
      // A tag that came in several chunks is in Kept, which the next markup reuses.
      if (fromKept) element.KeepTag();
      CopiedBelow = std::min(CopiedBelow, Depth);
      report(++Depth);
      break;
    }
    case XmlMarkup::Kind::EmptyTag: report(Depth + 1); break;
    default:
      if (Depth == 0 || !SameName(OpenElements[Depth - 1].Name(), name)) EndTagMismatch = true;
      report(Depth);
      if (Depth > 0 && OpenElements[--Depth].Mark) --MarkedCount;
      break;
  }
}

void XmlLexicalScanner::MarkOpen(std::size_t iDepth) {
  if (iDepth == 0 || iDepth > Depth) return;
  OpenElement& element = OpenElements[iDepth - 1];
  if (!element.Mark) ++MarkedCount;
  element.Mark = true;
}

// The stack of open elements moves its elements as it grows; their copied tags must stay put.
static_assert(std::is_nothrow_move_constructible_v<XmlLexicalScanner::OpenElement>);

void XmlLexicalScanner::OpenElement::KeepTag() {
  if (Copied) return;
  Copy.assign(Tag.begin(), Tag.end());
  Tag = {Copy.data(), Copy.size()};
  Copied = true;
}

std::string_view RawTagName(std::string_view iTag) {
  if (iTag.empty()) return {};
  return LeadingName(iTag.substr(1), iTag.size() - 1);
}

bool NextRawAttribute(std::string_view iTag, std::size_t& ioPosition, XmlRawAttribute& oAttribute) {
  std::size_t at = ioPosition;
  if (at == 0) {
    if (iTag.size() < 2 || iTag[0] != '<' || iTag[1] == '/') return false;
    at = 1 + RawTagName(iTag).size();
  }
  const auto skipSpace = [&] {
    while (at < iTag.size() && IsIn(kXmlSpaces, iTag[at])) ++at;
  };
  skipSpace();
  const std::size_t nameStart = at;
  while (at < iTag.size() && !IsIn(kAttributeNameEnds, iTag[at])) ++at;
  if (at == nameStart) return false;
  oAttribute.Name = iTag.substr(nameStart, at - nameStart);
  oAttribute.Offset = nameStart;
  skipSpace();
  if (at >= iTag.size() || iTag[at] != '=') return false;
  ++at;
  skipSpace();
  if (at >= iTag.size() || (iTag[at] != '"' && iTag[at] != '\'')) return false;
  const std::size_t valueEnd = iTag.find(iTag[at], at + 1);
  if (valueEnd == std::string_view::npos) return false;
  oAttribute.Value = iTag.substr(at + 1, valueEnd - at - 1);
  ioPosition = valueEnd + 1;
  return true;
}

bool FindRawAttribute(std::string_view iTag, std::string_view iName, std::string_view& oValue) {
  std::size_t position = 0;
  XmlRawAttribute attribute;
  while (NextRawAttribute(iTag, position, attribute)) {
    if (attribute.Name == iName) {
      oValue = attribute.Value;
      return true;
    }
  }
  return false;
}

}  // namespace TavexGps
