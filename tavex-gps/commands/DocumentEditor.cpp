#include "commands/DocumentEditor.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "commands/EditedDocumentWriter.h"
#include "xml/EncodingProbe.h"
#include "xml/PropertyBlock.h"

namespace TavexGps {

namespace {

constexpr std::size_t kChunkSize = std::size_t{256} << 10;

// The run's input as the editor reads it, with the progress line brought up to date at each chunk.
class EditorInput final : public ByteSource {
 public:
  explicit EditorInput(CommandRun& ioRun) : Run(ioRun) {}
  void Follow(const DocumentEditor& iEditor) { Editor = &iEditor; }

  std::size_t Read(std::span<char> oBuffer) override {
    Run.ShowProgress(Editor->Blocks());
    return Run.Input().Read(oBuffer);
  }

 private:
  CommandRun& Run;
  const DocumentEditor* Editor = nullptr;
};

}  // namespace

std::string DocumentEditor::Edit() {
  XmlDocumentParser parser(*this, *this);
  Parser = &parser;
  const std::string error = parser.Parse();
  Parser = nullptr;
  // Up to where the document is settled, also when it is malformed further on: one job and the
  // jobs that took pieces of it before a piece that failed write the same.
  CopyTo(error.empty() ? WindowBase + Window.size() : Settled());
  return error;
}

std::size_t DocumentEditor::Read(std::span<char> oBuffer) {
  if (ParserAt == Window.size() && !Refill()) return 0;
  const std::size_t count = std::min(oBuffer.size(), Window.size() - ParserAt);
  std::memcpy(oBuffer.data(), Window.data() + ParserAt, count);
  ParserAt += count;
  return count;
}

void DocumentEditor::OnMarkup(const XmlMarkup& iMarkup) {
  if (iMarkup.Type == XmlMarkup::Kind::StartTag || iMarkup.Type == XmlMarkup::Kind::EmptyTag ||
      iMarkup.Type == XmlMarkup::Kind::EndTag) {
    if (TagsPaired == Tags.size()) {
      Tags.clear();
      TagsPaired = 0;
    }
    Tags.push_back({iMarkup.Type, iMarkup.Begin, iMarkup.End});
  }
}

void DocumentEditor::StartDocument() {
  const std::string decoder = Parser->DecoderName();
  if (decoder.empty() || KeepsAsciiBytes(decoder)) {
    Writing = true;
    return;
  }
  Parser->Stop("the document is in " + decoder +
               ", where bytes that look like ASCII may be parts of other characters; apply edits documents "
               "in UTF-8 or in encodings whose ASCII bytes always stand for themselves");
}

bool DocumentEditor::Refill() {
  CopyTo(Settled());
  Tags.erase(Tags.begin(), Tags.begin() + static_cast<std::ptrdiff_t>(TagsPaired));
  TagsPaired = 0;
  Window.erase(0, static_cast<std::size_t>(Copied - WindowBase));
  ParserAt = Window.size();
  WindowBase = Copied;
  const std::size_t kept = Window.size();
  Window.resize(kept + kChunkSize);
  const std::size_t count = Input.Read(std::span<char>(Window.data() + kept, kChunkSize));
  Window.resize(kept + count);
  Edits.Bytes(Window, WindowBase);
  if (count == 0) return false;
  Scanner.Feed(std::string_view(Window).substr(kept));
  return true;
}

std::uint64_t DocumentEditor::Settled() const {
  return std::min({TagsPaired < Tags.size() ? Tags[TagsPaired].Begin : UINT64_MAX, Scanner.TagInProgressBegin(),
                   WindowBase + Window.size()});
}

void DocumentEditor::CopyTo(std::uint64_t iOffset) {
  if (!Writing || iOffset <= Copied) return;
  Edits.CopyTo(iOffset);
  Copied = iOffset;
}

void DocumentEditor::Refuse() {
  Parser->Stop("apply cannot locate this element's bytes in the document");
  Writing = false;
}

const DocumentEditor::FoundTag* DocumentEditor::PairTag(bool iStart, std::string_view iPrefix,
                                                        std::string_view iLocalName) {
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
  // The bytes before a tag are handed on when an edit comes there, else a chunk at a time.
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
    ++BlockCount;
    OpenElement* parent = Depth >= 2 ? &Open[Depth - 2] : nullptr;
    // A block of an entity's replacement text has no bytes in the document to replace.
    BlockEdited = false;
    if (!iInDocument || !Writing) return;
    if (parent != nullptr && parent->HasId) {
      if (parent->Listed == nullptr) return;
      parent->BlockReplaced = true;
      Edits.StartBlock(tag->Begin, *parent->Listed, {});
      BlockEdited = true;
    } else if (!Listed.Empty()) {
      Edits.StartNumberedBlock(tag->Begin, BlockCount);
      BlockEdited = true;
    }
    return;
  }
  if (element.Listed == nullptr || !iInDocument || !Writing) return;
  Edits.StartListedElement(tag->Begin, *element.Listed);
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
    if (BlockEdited) Edits.EndBlock(tag->End);
    return;
  }
  if (tag == nullptr) return;
  const OpenElement& element = Open[depth - 1];
  if (element.Listed == nullptr || !element.InDocument || !Writing) return;
  Edits.EndListedElement({element.Listed, tag->Type == XmlMarkup::Kind::EmptyTag, tag->Begin, tag->End, element.Name,
                          element.BlockReplaced, {}});
}

std::string EditDocument(CommandRun& ioRun, ListedObjects& ioListed) {
  EditorInput input(ioRun);
  EditedDocumentWriter writer(ioRun.Output(), ioListed);
  DocumentEditor editor(input, ioListed, writer);
  input.Follow(editor);
  const std::string error = editor.Edit();
  if (!error.empty()) return ioRun.InputError(ioRun.Input().Name() + ":" + error);
  if (!ioRun.Input().ReadError().empty()) return ioRun.Input().ReadError();
  writer.Finish();
  return {};
}

}  // namespace TavexGps
