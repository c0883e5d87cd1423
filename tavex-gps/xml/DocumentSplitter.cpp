#include "xml/DocumentSplitter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "KELTavexNames.h"
#include "KELTavexNamespace.h"
#include "io/Utf8.h"

namespace TavexGps {

namespace {

// How far past its chunk size a piece may grow while no cut comes.
constexpr std::size_t kMaxOvershoot = std::size_t{4} << 20;
// Each job parses its piece's prefix again: the start tags open at a cut may come to a quarter of
// the chunk size together, within these bounds, or else the stretch is no place to cut. The least
// lets small chunk sizes still cut ordinary documents.
constexpr std::size_t kLeastPrefixBound = std::size_t{1} << 10;
constexpr std::size_t kMostPrefixBound = std::size_t{64} << 10;
constexpr std::size_t kLeastScan = 256;
// What may follow a tag's name in its tag.
constexpr std::string_view kTagNameEnds = " \t\r\n/>";
constexpr std::string_view kBlockElement = KELTavexBlockElement;

// iText on one line, as a parser reads it: each line end and tab becomes a blank. In attribute
// values the parser makes the same change; between a tag's attributes any white space will do.
void AppendOnOneLine(std::string& oText, std::string_view iText) {
  for (std::size_t i = 0; i < iText.size(); ++i) {
    const char character = iText[i];
    if (character == '\r' && i + 1 < iText.size() && iText[i + 1] == '\n') continue;
    oText.push_back(character == '\r' || character == '\n' || character == '\t' ? ' ' : character);
  }
}

// What a piece needs of an open element's start tag: its name, its id and the namespaces it
// declares, which the names inside it may use.
void AppendAncestor(std::string& oPrefix, const XmlLexicalScanner::OpenElement& iElement) {
  oPrefix.push_back('<');
  oPrefix.append(iElement.Name());
  std::size_t position = 0;
  XmlRawAttribute attribute;
  const std::string_view tag = iElement.StartTag();
  while (NextRawAttribute(tag, position, attribute)) {
    if (attribute.Name != "id" && attribute.Name != "xmlns" && !attribute.Name.starts_with("xmlns:")) continue;
    const char quote = tag[position - 1];
    oPrefix.push_back(' ');
    oPrefix.append(attribute.Name);
    oPrefix.push_back('=');
    oPrefix.push_back(quote);
    AppendOnOneLine(oPrefix, attribute.Value);
    oPrefix.push_back(quote);
  }
  oPrefix.push_back('>');
}

// Whether a tag's name is that of a block's element.
bool IsBlockElement(std::string_view iName) { return KELIsName(iName, kBlockElement); }

bool IsAsciiCompatibleEncoding(std::string_view iName) {
  std::string lower(iName);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char iCharacter) {
    return iCharacter >= 'A' && iCharacter <= 'Z' ? iCharacter - 'A' + 'a' : iCharacter;
  });
  return lower == "utf-8" || lower == "us-ascii" || lower == "ascii";
}

}  // namespace

DocumentSplitter::DocumentSplitter(ByteSource& ioInput, std::size_t iChunkSize)
    : Input(ioInput),
      ChunkSize(std::max<std::size_t>(iChunkSize, 1)),
      MaxPieceSize(ChunkSize + kMaxOvershoot),
      MaxPrefixSize(std::clamp(ChunkSize / 4, kLeastPrefixBound, kMostPrefixBound)),
      GuessReach(std::max(ChunkSize, kLeastScan)),
      Scanner(std::in_place, static_cast<XmlLexicalScanner::Handler&>(*this)) {
  Scanner->ReportTagsOnly(kBlockElement, ChunkSize);
}

bool DocumentSplitter::Next(InputPiece& oPiece) {
  for (;;) {
    if (!Cuts.empty()) {
      oPiece.Suffix = std::move(Cuts.front().Suffix);
      oPiece.GuessedEndDepth = Cuts.front().Guessed ? Cuts.front().Depth : 0;
      const std::uint64_t end = Cuts.front().At;
      std::string nextPrefix = std::move(Cuts.front().Prefix);
      Cuts.pop_front();
      TakePiece(end, oPiece);
      UnsentPrefix = std::move(nextPrefix);
      return true;
    }
    if (Refused || Finished) return false;
    if (Guessing) {
      if (GuessCut()) continue;
    } else if (Scanner->Offset() < UnsentBegin + Unsent.size()) {
      ScanMore();
      continue;
    }
    if (AtEnd) {
      // The last piece, also when it is empty: its parser finds what is wrong with the end.
      oPiece.Suffix.clear();
      oPiece.GuessedEndDepth = 0;
      TakePiece(UnsentBegin + Unsent.size(), oPiece);
      Finished = true;
      return true;
    }
    ReadMore();
  }
}

void DocumentSplitter::TakePiece(std::uint64_t iEnd, InputPiece& oPiece) {
  const auto length = static_cast<std::size_t>(iEnd - UnsentBegin);
  oPiece.Prefix = std::move(UnsentPrefix);
  Unsent.TakeFront(length, oPiece.Bytes);
  UnsentBegin = iEnd;
  UnsentPrefix.clear();
}

void DocumentSplitter::ReadMore() {
  if (Unsent.ReadFrom(Input) == 0) {
    AtEnd = true;
    return;
  }
  if (!Started) CheckStart();
}

// A chunk's bytes at a time, so that the cuts waiting to be taken are one or two, whatever the
// chunk size against the size of a read; at the smallest chunk sizes, a few lines' worth, so that
// the scanner is not called for every byte.
void DocumentSplitter::ScanMore() {
  const auto from = static_cast<std::size_t>(Scanner->Offset() - UnsentBegin);
  Scanner->Feed(Unsent.Bytes().substr(from, std::max(ChunkSize, kLeastScan)));
  if (CutAfterTag && Scanner->InContent()) {
    // Without a line start so far, the text after the tag may have one in the next bytes.
    CutAfterTag = !CutInText(TagEnd, Scanner->Offset(), 0);
    TagEnd = Scanner->Offset();
  }
  // Counted from the last cut to where the scanner stands, not to the end of the bytes read: the
  // pieces given back to be cut again are more than one piece's worth.
  if (Cuts.empty() && Scanner->Offset() - UnsentBegin > MaxPieceSize) Refused = true;
}

// Only a document in UTF-8 or ASCII, without a byte order mark of another encoding, is cut: a
// byte that is not ASCII, or a zero byte, at its start means some other encoding.
void DocumentSplitter::CheckStart() {
  Started = true;
  if (Unsent.Bytes().starts_with(kUtf8ByteOrderMark)) {
    DocumentStart = kUtf8ByteOrderMark.size();
    return;
  }
  const std::string_view start = Unsent.Bytes().substr(0, 4);
  if (static_cast<unsigned char>(start[0]) >= 0x80 || start.find('\0') != std::string_view::npos) Refused = true;
}

void DocumentSplitter::CheckDeclaration(const XmlMarkup& iMarkup) {
  if (iMarkup.Clipped) {
    Refused = true;
    return;
  }
  // The declaration's pseudo-attributes read as a tag's attributes once "<?" is "<".
  std::string tag(iMarkup.Text.substr(1));
  tag[0] = '<';
  std::string_view encoding;
  if (FindRawAttribute(tag, "encoding", encoding) && !IsAsciiCompatibleEncoding(encoding)) Refused = true;
  AppendOnOneLine(Declaration, iMarkup.Text);
}

void DocumentSplitter::OnMarkup(const XmlMarkup& iMarkup) {
  // Once guessing, the rest of the bytes fed are the guesses' to cut.
  if (Guessing || Reseeding) return;
  if (CutAfterTag) {
    CutAfterTag = false;
    // A start tag is open already in the scanner; the cut before it is outside it.
    if (CutInText(TagEnd, iMarkup.Begin, iMarkup.Type == XmlMarkup::Kind::StartTag ? 1 : 0) && LastCut >= GuessesFrom &&
        StartsGuessing(iMarkup)) {
      Guessing = true;
      GuessedFrom = Cuts.back();
      const auto lineStart = static_cast<std::size_t>(GuessedFrom.At - 1 - UnsentBegin);
      const std::size_t nameEnd = static_cast<std::size_t>(iMarkup.Begin - UnsentBegin) + 1 + iMarkup.Name.size();
      GuessedLine = Unsent.Bytes().substr(lineStart, nameEnd - lineStart);
      return;
    }
  }
  // The open elements after the tag, and how many of them are marked: Plugin elements and the
  // elements that have held one, inside which no cut may come. At an end tag the scanner still
  // holds the element it ends.
  std::size_t depthAfter = iMarkup.Depth;
  std::size_t markedAfter = Scanner->MarkedOpen();
  switch (iMarkup.Type) {
    case XmlMarkup::Kind::ProcessingInstruction:
      if (iMarkup.Begin == DocumentStart && iMarkup.Name == "xml") CheckDeclaration(iMarkup);
      return;
    case XmlMarkup::Kind::Doctype:
      if (iMarkup.InternalSubset || iMarkup.Clipped) Refused = true;
      AppendOnOneLine(Doctype, iMarkup.Text);
      return;
    case XmlMarkup::Kind::StartTag:
    case XmlMarkup::Kind::EmptyTag:
      if (IsBlockElement(iMarkup.Name)) {
        // A block after a cut would not know that an earlier one stood in the same element.
        if (iMarkup.Depth >= 2) Scanner->MarkOpen(iMarkup.Depth - 1);
        if (iMarkup.Type == XmlMarkup::Kind::StartTag) Scanner->MarkOpen(iMarkup.Depth);
        markedAfter = Scanner->MarkedOpen();
      }
      if (iMarkup.Type == XmlMarkup::Kind::EmptyTag) depthAfter = iMarkup.Depth - 1;
      break;
    case XmlMarkup::Kind::EndTag:
      if (iMarkup.Depth == 0) return;
      depthAfter = iMarkup.Depth - 1;
      if (Scanner->Open().back().Marked()) --markedAfter;
      break;
    default: return;
  }
  if (depthAfter >= 1 && markedAfter == 0 && iMarkup.End - LastCut >= ChunkSize) {
    CutAfterTag = true;
    TagEnd = iMarkup.End;
    TagName = iMarkup.Name;
    TagEndedElement = iMarkup.Type != XmlMarkup::Kind::StartTag;
    DepthAfterTag = depthAfter;
  }
}

bool DocumentSplitter::StartsGuessing(const XmlMarkup& iNext) const {
  const bool opens = iNext.Type == XmlMarkup::Kind::StartTag || iNext.Type == XmlMarkup::Kind::EmptyTag;
  if (!TagEndedElement || !opens || iNext.Name != TagName || iNext.Depth != DepthAfterTag + 1) return false;
  const auto lineStart = static_cast<std::size_t>(Cuts.back().At - UnsentBegin);
  const auto tagStart = static_cast<std::size_t>(iNext.Begin - UnsentBegin);
  const std::string_view blanks = Unsent.Bytes().substr(lineStart, tagStart - lineStart);
  return blanks.find_first_not_of(" \t") == std::string_view::npos;
}

bool DocumentSplitter::GuessCut() {
  const std::string_view unsent = Unsent.Bytes();
  // The line end may be the chunk's last byte; the line must begin within reach, and the byte
  // after its name be there to say that the name ends.
  const std::uint64_t from = LastCut + ChunkSize - 1;
  const std::uint64_t reach = from + GuessReach + GuessedLine.size() + 1;
  const std::uint64_t end = UnsentBegin + unsent.size();
  if (from < end) {
    const auto searched = static_cast<std::size_t>(from - UnsentBegin);
    const std::string_view window = unsent.substr(0, static_cast<std::size_t>(std::min(end, reach) - UnsentBegin));
    for (std::size_t line = window.find(GuessedLine, searched); line != std::string_view::npos;
         line = window.find(GuessedLine, line + 1)) {
      const std::size_t after = line + GuessedLine.size();
      if (after >= unsent.size()) break;
      if (kTagNameEnds.find(unsent[after]) == std::string_view::npos) continue;
      Cut cut;
      cut.At = UnsentBegin + line + 1;
      cut.Prefix = GuessedFrom.Prefix;
      cut.Suffix = GuessedFrom.Suffix;
      cut.Depth = GuessedFrom.Depth;
      cut.Guessed = true;
      LastCut = cut.At;
      Cuts.push_back(std::move(cut));
      return true;
    }
  }
  if (end < reach) return false;
  ScanFromLastCut(GuessedFrom.Prefix);
  return true;
}

// The scanner goes on from the last cut with the elements open there as iPrefix, the prefix of
// the piece that starts there, has them: if they are not, the piece that ends at the cut fails,
// and no cut after it counts.
void DocumentSplitter::ScanFromLastCut(std::string_view iPrefix) {
  Guessing = false;
  CutAfterTag = false;
  Scanner.emplace(static_cast<XmlLexicalScanner::Handler&>(*this));
  Reseeding = true;
  Scanner->Feed(iPrefix);
  Reseeding = false;
  Scanner->MoveTo(LastCut);
  Scanner->ReportTagsOnly(kBlockElement, LastCut + ChunkSize);
}

bool DocumentSplitter::CutAgain(std::span<const InputPiece* const> iPieces) {
  if (Refused || iPieces.empty()) return false;
  std::vector<std::string_view> parts;
  std::size_t count = 0;
  for (const InputPiece* piece : iPieces) {
    parts.push_back(piece->Bytes.View());
    count += parts.back().size();
  }
  Unsent.PutBack(parts);
  GuessesFrom = GuessBroke ? std::numeric_limits<std::uint64_t>::max() : UnsentBegin;
  GuessBroke = true;
  UnsentBegin -= count;
  UnsentPrefix = iPieces.front()->Prefix;
  Cuts.clear();
  LastCut = UnsentBegin;
  Finished = false;
  ScanFromLastCut(UnsentPrefix);
  return true;
}

bool DocumentSplitter::CutInText(std::uint64_t iFrom, std::uint64_t iTo, std::size_t iNewest) {
  if (Refused) return false;
  const auto from = static_cast<std::size_t>(iFrom - UnsentBegin);
  const auto to = static_cast<std::size_t>(iTo - UnsentBegin);
  const char* unsent = Unsent.Bytes().data();
  const void* lineEnd = std::memchr(unsent + from, '\n', to - from);
  if (lineEnd == nullptr) return false;
  const std::span<const XmlLexicalScanner::OpenElement> open = Scanner->Open().first(Scanner->Open().size() - iNewest);
  // The prefix holds less than the start tags; it is made only once it is known to be short.
  std::size_t prefixBound = Declaration.size() + Doctype.size();
  for (const XmlLexicalScanner::OpenElement& element : open) {
    prefixBound += element.StartTag().size();
    if (prefixBound > MaxPrefixSize) return false;
  }
  Cut cut;
  cut.At = UnsentBegin + static_cast<std::size_t>(static_cast<const char*>(lineEnd) - unsent) + 1;
  cut.Depth = open.size();
  cut.Prefix = Declaration + Doctype;
  for (const XmlLexicalScanner::OpenElement& element : open) AppendAncestor(cut.Prefix, element);
  cut.Prefix.push_back('\n');
  for (auto element = open.rbegin(); element != open.rend(); ++element) {
    cut.Suffix += "</";
    cut.Suffix += element->Name();
    cut.Suffix += '>';
  }
  LastCut = cut.At;
  // Until the next piece holds its chunk size, only the tags that open blocks matter.
  Scanner->ReportTagsOnly(kBlockElement, LastCut + ChunkSize);
  Cuts.push_back(std::move(cut));
  return true;
}

}  // namespace TavexGps
