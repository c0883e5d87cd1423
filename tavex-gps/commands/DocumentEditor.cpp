#include "commands/DocumentEditor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/ByteSource.h"
#include "xml/DocumentCopier.h"
#include "xml/EncodingProbe.h"
#include "xml/PropertyBlock.h"
#include "xml/XmlDocumentParser.h"
#include "xml/XmlLexicalScanner.h"

namespace TavexGps {

namespace {

constexpr std::size_t kChunkSize = std::size_t{256} << 10;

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
  ListedObjects::Object* Listed = nullptr;
  // Whether the element has bytes of its own in the document, where a block can go.
  bool InDocument = false;
  bool BlockReplaced = false;
  // For a listed element, which gets a block unless one of its blocks was replaced: the blanks
  // that start the line of its start tag, and its name for the end tag of an empty-element tag.
  std::string Indent;
  std::string Name;
};

// The document, read in chunks into a window that keeps only the bytes not yet written (or
// skipped) and those the parser has not yet read; the scanner sees each chunk as it comes in.
// Every element the parser reports is paired with the tag the scanner found for it, which gives
// the element's bytes; what the parser says about the element decides what is written there.
class DocumentEditor final : public ByteSource, public XmlElementHandler, public XmlLexicalScanner::Handler {
 public:
  DocumentEditor(CommandRun& ioRun, ListedObjects& ioListed) : Run(ioRun), Listed(ioListed), Copier(ioRun.Output()) {}

  // Edits the whole document; returns why it stopped early, or nothing.
  std::string Edit() {
    XmlDocumentParser parser(*this, *this);
    Parser = &parser;
    std::string error = parser.Parse();
    Parser = nullptr;
    if (!error.empty()) return Run.InputError(Run.Input().Name() + ":" + error);
    if (!Run.Input().ReadError().empty()) return Run.Input().ReadError();
    // The parser has read the document to its end; what follows the root element stays.
    MoveTo(WindowBase + Window.size());
    Copier.Finish();
    return {};
  }

  // ByteSource: the parser's input.
  std::size_t Read(std::span<char> oBuffer) override {
    if (ParserAt == Window.size() && !Refill()) return 0;
    const std::size_t count = std::min(oBuffer.size(), Window.size() - ParserAt);
    std::memcpy(oBuffer.data(), Window.data() + ParserAt, count);
    ParserAt += count;
    return count;
  }

  // XmlLexicalScanner::Handler: tags wait for the parser; other markup is copied as text is.
  void OnMarkup(const XmlMarkup& iMarkup) override {
    if (iMarkup.Type == XmlMarkup::Kind::StartTag || iMarkup.Type == XmlMarkup::Kind::EmptyTag ||
        iMarkup.Type == XmlMarkup::Kind::EndTag) {
      if (TagsPaired == Tags.size()) {
        Tags.clear();
        TagsPaired = 0;
      }
      Tags.push_back({iMarkup.Type, iMarkup.Begin, iMarkup.End});
    }
  }

  // XmlElementHandler.
  void StartDocument() override {
    const std::string decoder = Parser->DecoderName();
    if (decoder.empty() || KeepsAsciiBytes(decoder)) {
      Writing = true;
      return;
    }
    Parser->Stop("the document is in " + decoder +
                 ", where bytes that look like ASCII may be parts of other characters; apply edits documents "
                 "in UTF-8 or in encodings whose ASCII bytes always stand for themselves");
  }

  void StartElement(std::string_view iPrefix, std::string_view iLocalName, const std::vector<XmlAttribute>& iAttributes,
                    XmlPosition, bool iInDocument) override;
  void EndElement(bool iInDocument) override;

 private:
  // Reads the next chunk; false at the end of the document.
  bool Refill() {
    MoveTo(std::min({TagsPaired < Tags.size() ? Tags[TagsPaired].Begin : UINT64_MAX, Scanner.TagInProgressBegin(),
                     WindowBase + Window.size()}));
    Tags.erase(Tags.begin(), Tags.begin() + static_cast<std::ptrdiff_t>(TagsPaired));
    TagsPaired = 0;
    Window.erase(0, static_cast<std::size_t>(Done - WindowBase));
    ParserAt = Window.size();
    WindowBase = Done;
    const std::size_t kept = Window.size();
    Window.resize(kept + kChunkSize);
    const std::size_t count = Run.Input().Read(std::span<char>(Window.data() + kept, kChunkSize));
    Window.resize(kept + count);
    Run.ShowProgress(Blocks);
    if (count == 0) return false;
    Scanner.Feed(std::string_view(Window).substr(kept));
    return true;
  }

  // Writes the document's bytes up to iOffset, or passes over them inside a block being replaced.
  void MoveTo(std::uint64_t iOffset) {
    if (!Writing || iOffset <= Done) return;
    if (!Skipping) {
      Copier.Copy(std::string_view(Window).substr(static_cast<std::size_t>(Done - WindowBase),
                                                  static_cast<std::size_t>(iOffset - Done)));
    }
    Done = iOffset;
  }

  // The tag the scanner found for the element the parser reports now; null, after stopping the
  // parse, when the two disagree, so that no byte is written in the wrong place.
  const FoundTag* PairTag(bool iStart, std::string_view iPrefix, std::string_view iLocalName);
  void Refuse() {
    Parser->Stop("apply cannot locate this element's bytes in the document");
    Writing = false;
  }

  CommandRun& Run;
  ListedObjects& Listed;
  DocumentCopier Copier;
  XmlDocumentParser* Parser = nullptr;
  XmlLexicalScanner Scanner{*this};
  std::string Window;
  std::uint64_t WindowBase = 0;  // the document offset of Window's first byte
  std::size_t ParserAt = 0;      // in Window, the next byte for the parser
  std::uint64_t Done = 0;        // the document offset up to which bytes are written or skipped
  bool Writing = false;          // from the document's start on, once its encoding is known to do
  bool Skipping = false;         // inside a block being replaced
  // The tags found and not yet paired, from TagsPaired on: a chunk's worth at most.
  std::vector<FoundTag> Tags;
  std::size_t TagsPaired = 0;
  // The tag paired last; when EmptyOpen, an empty-element tag whose element the parser is yet to close.
  FoundTag Current{};
  bool EmptyOpen = false;
  std::vector<OpenElement> Open;
  std::size_t Depth = 0;
  std::size_t BlockDepth = 0;  // of the block open, 0 when none is
  bool BlockEdited = false;    // whether the open block is being replaced
  const ListedObjects::Object* BlockObject = nullptr;  // the object of the block being replaced
  std::uint64_t Blocks = 0;
};

const FoundTag* DocumentEditor::PairTag(bool iStart, std::string_view iPrefix, std::string_view iLocalName) {
  if (!iStart && EmptyOpen) {
    EmptyOpen = false;
    return &Current;
  }
  if (TagsPaired == Tags.size()) {
    Refuse();
    return nullptr;
  }
  const FoundTag tag = Tags[TagsPaired++];
  const bool kindAgrees = iStart ? tag.Type != XmlMarkup::Kind::EndTag : tag.Type == XmlMarkup::Kind::EndTag;
  // The start tag's name, which the window still holds, as the parser read it.
  bool nameAgrees = true;
  if (iStart && kindAgrees) {
    const std::string_view bytes = std::string_view(Window).substr(static_cast<std::size_t>(tag.Begin - WindowBase) + 1);
    const std::size_t colon = iPrefix.empty() ? 0 : iPrefix.size() + 1;
    nameAgrees = bytes.size() > colon + iLocalName.size() && bytes.substr(0, iPrefix.size()) == iPrefix &&
                 (iPrefix.empty() || bytes[iPrefix.size()] == ':') && bytes.substr(colon, iLocalName.size()) == iLocalName;
    const char after = nameAgrees ? bytes[colon + iLocalName.size()] : '\0';
    nameAgrees = nameAgrees && (after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\n' ||
                                after == '\r');
  }
  if (!kindAgrees || !nameAgrees) {
    Refuse();
    return nullptr;
  }
  Current = tag;
  EmptyOpen = tag.Type == XmlMarkup::Kind::EmptyTag;
  return &Current;
}

void DocumentEditor::StartElement(std::string_view iPrefix, std::string_view iLocalName,
                                  const std::vector<XmlAttribute>& iAttributes, XmlPosition, bool iInDocument) {
  // The bytes before a tag are copied when something is written there, else a chunk at a time.
  const FoundTag* tag = nullptr;
  if (iInDocument) {
    tag = PairTag(true, iPrefix, iLocalName);
    if (tag == nullptr) return;
  }
  ++Depth;
  if (BlockDepth != 0) return;
  if (Open.size() < Depth) Open.resize(Depth);
  OpenElement& element = Open[Depth - 1];
  const std::string_view* id = OwnId(iAttributes);
  element.HasId = id != nullptr;
  element.Listed = element.HasId ? Listed.Find(*id) : nullptr;
  element.InDocument = iInDocument;
  element.BlockReplaced = false;

  if (IsPropertyBlock(iPrefix, iLocalName, iAttributes)) {
    BlockDepth = Depth;
    ++Blocks;
    OpenElement* parent = Depth >= 2 ? &Open[Depth - 2] : nullptr;
    ListedObjects::Object* object = nullptr;
    if (parent != nullptr && parent->HasId) {
      object = parent->Listed;
    } else if (!Listed.Empty()) {
      object = Listed.Find(std::to_string(Blocks));
    }
    // A block of an entity's replacement text has no bytes in the document to replace.
    BlockEdited = object != nullptr && iInDocument;
    if (!BlockEdited) return;
    object->Found = true;
    if (parent != nullptr) parent->BlockReplaced = true;
    BlockObject = object;
    MoveTo(tag->Begin);
    Copier.StartBlock();
    Skipping = true;
    return;
  }
  if (element.Listed == nullptr || !iInDocument) return;
  element.Listed->Found = true;
  MoveTo(tag->Begin);
  element.Indent = Copier.LineIndent();
  element.Name.assign(iPrefix);
  if (!iPrefix.empty()) element.Name.push_back(':');
  element.Name.append(iLocalName);
}

void DocumentEditor::EndElement(bool iInDocument) {
  const FoundTag* tag = iInDocument ? PairTag(false, {}, {}) : nullptr;
  if (iInDocument && tag == nullptr) return;
  const std::size_t depth = Depth--;
  if (BlockDepth != 0) {
    if (depth != BlockDepth) return;
    BlockDepth = 0;
    if (!BlockEdited) return;
    MoveTo(tag->End);
    Skipping = false;
    Copier.EndBlock(Listed.SavedBlock(*BlockObject));
    return;
  }
  if (tag == nullptr) return;
  const OpenElement& element = Open[depth - 1];
  if (element.Listed == nullptr || !element.InDocument || element.BlockReplaced) return;
  const std::string_view block = Listed.SavedBlock(*element.Listed);
  if (block.empty()) return;
  if (tag->Type == XmlMarkup::Kind::EmptyTag) {
    MoveTo(tag->End - 2);
    Skipping = true;
    MoveTo(tag->End);
    Skipping = false;
    Copier.InsertIntoEmptyTag(block, element.Indent, element.Name);
  } else {
    MoveTo(tag->Begin);
    Copier.InsertBeforeEndTag(block, element.Indent);
  }
}

}  // namespace

std::string EditDocument(CommandRun& ioRun, ListedObjects& ioListed) {
  DocumentEditor editor(ioRun, ioListed);
  return editor.Edit();
}

}  // namespace TavexGps
