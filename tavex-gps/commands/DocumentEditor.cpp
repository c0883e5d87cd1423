#include "commands/DocumentEditor.h"

#include <span>
#include <string_view>

#include "commands/EditedDocumentWriter.h"
#include "xml/PropertyBlock.h"

namespace TavexGps {

namespace {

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

std::string DocumentEditor::EncodingRefused(std::string_view iDecoderName) {
  return "the document is in " + std::string(iDecoderName) +
         ", where bytes that look like ASCII may be parts of other characters; apply edits documents "
         "in UTF-8 or in encodings whose ASCII bytes always stand for themselves";
}

std::string_view DocumentEditor::ElementUnlocated() {
  return "apply cannot locate this element's bytes in the document";
}

void DocumentEditor::StartElement(const LocatedStart& iStart) {
  // The bytes before a tag are handed on when an edit comes there, else a chunk at a time.
  const LocatedTag* tag = iStart.Tag;
  const bool inDocument = tag != nullptr;
  ++Depth;
  if (BlockDepth != 0) {
    if (BlockEdited && Depth == BlockDepth + 1) Edits.BlockChild(iStart.LocalName, iStart.Attributes);
    return;
  }
  if (Open.size() < Depth) Open.resize(Depth);
  ElementToEdit& element = Open[Depth - 1];
  const std::string_view* id = OwnId(iStart.Attributes);
  element.HasId = id != nullptr;
  element.Listed = element.HasId ? Listed.Find(*id) : nullptr;
  // Kept for the patterns that its block, if it holds one, makes found.
  if (element.Listed != nullptr && Listed.MatchesByPattern()) element.Id.assign(*id);
  element.InDocument = inDocument;
  element.BlockReplaced = false;

  if (IsPropertyBlock(iStart.Prefix, iStart.LocalName, iStart.Attributes)) {
    BlockDepth = Depth;
    ++BlockCount;
    ElementToEdit* parent = Depth >= 2 ? &Open[Depth - 2] : nullptr;
    // An id matches a pattern only where load lists it: at an element that holds a block.
    if (parent != nullptr && parent->Listed != nullptr && Listed.MatchesByPattern()) Listed.MarkMatched(parent->Id);
    // A block of an entity's replacement text has no bytes in the document to replace.
    BlockEdited = false;
    if (!inDocument) return;
    if (parent != nullptr && parent->HasId) {
      if (parent->Listed == nullptr) return;
      parent->BlockReplaced = true;
      Edits.StartListedBlock(tag->Begin, *parent->Listed, {});
      BlockEdited = true;
    } else if (!Listed.Empty()) {
      Edits.StartNumberedBlock(tag->Begin, BlockCount);
      BlockEdited = true;
    }
    return;
  }
  if (element.Listed == nullptr || !inDocument) return;
  Edits.StartListedElement(tag->Begin, *element.Listed);
  element.Name.assign(iStart.Name);
}

void DocumentEditor::EndElement(const LocatedTag* iTag) {
  const std::size_t depth = Depth--;
  if (BlockDepth != 0) {
    if (depth != BlockDepth) return;
    BlockDepth = 0;
    if (BlockEdited) Edits.EndBlock(iTag->End);
    return;
  }
  if (iTag == nullptr) return;
  const ElementToEdit& element = Open[depth - 1];
  if (element.Listed == nullptr || !element.InDocument) return;
  Edits.EndListedElement({element.Listed,
                          iTag->Type == XmlMarkup::Kind::EmptyTag,
                          iTag->Begin,
                          iTag->End,
                          element.Name,
                          element.BlockReplaced,
                          {}});
}

InputFault EditDocument(CommandRun& ioRun, ListedObjects& ioListed, const EditsThrough& iThrough) {
  EditorInput input(ioRun);
  EditedDocumentWriter writer(ioRun.Output(), ioListed);
  DocumentEditor editor(input, ioListed, iThrough(writer));
  input.Follow(editor);
  const InputFault error = editor.Edit();
  if (!error.Text.empty() || !ioRun.Input().ReadError().empty()) return ioRun.InputError(error);
  writer.Finish();
  return {};
}

}  // namespace TavexGps
