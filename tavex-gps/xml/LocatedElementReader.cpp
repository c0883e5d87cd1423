/*
 * The parser pulls the work along: when it has used up the window, Refill drops the settled bytes,
 * reads a chunk and feeds it to the scanner, which queues its tags. The parser's element callbacks
 * then take tags off that queue in order and pass them to the handler. The settled offset only
 * moves forward, and it decides what may leave the front of the window.
 */
#include "xml/LocatedElementReader.h"

#include <algorithm>
#include <cstring>

#include "xml/EncodingProbe.h"
#include "xml/QualifiedName.h"

namespace TavexGps {

namespace {

constexpr std::size_t kChunkSize = std::size_t{256} << 10;

bool IsTag(XmlMarkup::Kind iKind) {
  return iKind == XmlMarkup::Kind::StartTag || iKind == XmlMarkup::Kind::EmptyTag || iKind == XmlMarkup::Kind::EndTag;
}

}  // namespace

InputFault LocatedElementReader::ReadDocument() {
  XmlDocumentParser parser(*this, *this);
  parser.ConfirmGuessedEnd(GuessedEndDepth);
  // The callbacks reach the parser through this pointer, which is valid only while Parse runs.
  Parser = &parser;
  InputFault error = parser.Parse();
  Parser = nullptr;
  // Up to where the document is settled, also when it is malformed further on: a caller that
  // reads the document in pieces gets the same from the pieces before one that fails.
  SettleTo(error.Text.empty() ? WindowBase + Window.size() : Unsettled());
  return error;
}

std::size_t LocatedElementReader::Read(std::span<char> oBuffer) {
  if (ParserAt == Window.size() && !Refill()) return 0;
  const std::size_t count = std::min(oBuffer.size(), Window.size() - ParserAt);
  std::memcpy(oBuffer.data(), Window.data() + ParserAt, count);
  ParserAt += count;
  return count;
}

void LocatedElementReader::OnMarkup(const XmlMarkup& iMarkup) {
  if (!IsTag(iMarkup.Type)) return;
  if (TagsPaired == Tags.size()) {
    Tags.clear();
    TagsPaired = 0;
  }
  Tags.push_back({{iMarkup.Type, iMarkup.Begin, iMarkup.End}, iMarkup.Name.size()});
}

void LocatedElementReader::StartDocument() {
  const std::string decoder = Parser->DecoderName();
  if (decoder.empty() || KeepsAsciiBytes(decoder)) {
    Locating = true;
    return;
  }
  Parser->Stop(Handler.EncodingRefused(decoder));
}

bool LocatedElementReader::Refill() {
  SettleTo(Unsettled());
  Tags.erase(Tags.begin(), Tags.begin() + static_cast<std::ptrdiff_t>(TagsPaired));
  TagsPaired = 0;
  // Everything here has been read by the parser, so the bytes kept are only for tags and the
  // handler. With WindowBase 1000, 500 bytes and SettledTo 1300, 300 go, 200 stay, and the parser
  // continues at index 200.
  Window.erase(0, static_cast<std::size_t>(SettledTo - WindowBase));
  ParserAt = Window.size();
  WindowBase = SettledTo;
  const std::size_t kept = Window.size();
  const std::size_t count = ReadOnto(Input, Window, kChunkSize);
  // Called even when nothing was read, since the erase has shifted the bytes under earlier views.
  Handler.Bytes(Window, WindowBase);
  if (count == 0) return false;
  Scanner.Feed(std::string_view(Window).substr(kept));
  return true;
}

std::uint64_t LocatedElementReader::Unsettled() const {
  return std::min({TagsPaired < Tags.size() ? Tags[TagsPaired].Tag.Begin : UINT64_MAX, Scanner.TagInProgressBegin(),
                   WindowBase + Window.size(), Handler.UnsettledFrom()});
}

void LocatedElementReader::SettleTo(std::uint64_t iOffset) {
  // Until StartDocument sets Locating, this does nothing, so Refill keeps the whole window.
  if (!Locating || iOffset <= SettledTo) return;
  Handler.Settled(iOffset);
  SettledTo = iOffset;
}

std::string_view LocatedElementReader::NameOf(const FoundTag& iTag) const {
  return std::string_view(Window).substr(static_cast<std::size_t>(iTag.Tag.Begin - WindowBase) + 1, iTag.NameLength);
}

// For <a><b/></a>, the start of b takes the second tag and sets EmptyOpen, the end of b gets that
// tag again, and the end of a takes the third.
const LocatedElementReader::FoundTag* LocatedElementReader::PairTag(bool iStart, std::string_view iPrefix,
                                                                    std::string_view iLocalName) {
  if (!iStart && EmptyOpen) {
    EmptyOpen = false;
    return &Current;
  }
  const bool found = TagsPaired < Tags.size();
  const FoundTag* tag = found ? &Tags[TagsPaired++] : nullptr;
  // An end tag is matched by kind alone, as EndElement passes no name.
  const bool agrees =
      found && (iStart ? tag->Tag.Type != XmlMarkup::Kind::EndTag && LocalNameOf(NameOf(*tag), iPrefix) == iLocalName
                       : tag->Tag.Type == XmlMarkup::Kind::EndTag);
  if (!agrees) {
    Parser->Stop(Handler.ElementUnlocated());
    Locating = false;
    return nullptr;
  }
  // A copy, because Tags may be cleared or erased before an empty element's end asks for it.
  Current = *tag;
  EmptyOpen = tag->Tag.Type == XmlMarkup::Kind::EmptyTag;
  return &Current;
}

void LocatedElementReader::StartElement(std::string_view iPrefix, std::string_view iLocalName,
                                        const std::vector<XmlAttribute>& iAttributes, XmlPosition, bool iInDocument) {
  // An element from an entity has no tag in the queue, so pairing one here would shift all later
  // pairs.
  if (!iInDocument) {
    Handler.StartElement({iPrefix, iLocalName, iAttributes, nullptr, {}});
    return;
  }
  const FoundTag* tag = PairTag(true, iPrefix, iLocalName);
  if (tag != nullptr) Handler.StartElement({iPrefix, iLocalName, iAttributes, &tag->Tag, NameOf(*tag)});
}

void LocatedElementReader::EndElement(bool iInDocument) {
  if (!iInDocument) {
    Handler.EndElement(nullptr);
    return;
  }
  if (const FoundTag* tag = PairTag(false, {}, {})) Handler.EndElement(&tag->Tag);
}

}  // namespace TavexGps
