/*
 * Records the edits found in one piece of a document, and replays them later into other edits at
 * the piece's place in the whole. Offsets are kept relative to the piece and block numbers as
 * counted within it, so a piece can be recorded without knowing what comes before it. Names, saved
 * blocks and property octets share one text buffer, which the edits refer to by position and
 * length.
 */
#include "commands/EditRecorder.h"

namespace TavexGps {

using Edit = PieceEdits::Edit;

EditRecorder::EditRecorder(PieceEdits& oEdits, JobSaver& ioSaver, std::size_t iPrefixSize, std::size_t iBytesSize)
    : Found(oEdits), Saver(ioSaver), PrefixSize(iPrefixSize), BytesEnd(iPrefixSize + iBytesSize) {
  Found.Edits.clear();
  Found.Texts.clear();
}

// Offsets come in counted from the start of the prefix: with a prefix of 30 bytes, 130 is kept as
// 100, and a replay at base 5000 gives 5100. iAt must not lie before PrefixSize, as the unsigned
// difference would wrap.
Edit& EditRecorder::Add(Edit::Kind iKind, std::uint64_t iAt) {
  Edit& edit = Found.Edits.emplace_back();
  edit.Type = iKind;
  edit.At = iAt - PrefixSize;
  return edit;
}

void EditRecorder::Save(Edit& ioEdit, const ListedObjects::Object& iObject) {
  ListedObjects::SaveBlock(Saver.Listed->GroupsOf(iObject), *Saver.Plugin, Saver.Holder, Saver.Block);
  ioEdit.Saved = true;
  // The position is taken before the text is appended. A view would not do here, as the buffer may
  // move when it grows.
  ioEdit.SavedAt = Found.Texts.size();
  ioEdit.SavedLength = Saver.Block.size();
  Found.Texts.append(Saver.Block);
}

void EditRecorder::StartListedBlock(std::uint64_t iBegin, const ListedObjects::Object& iObject, SavedBlockText) {
  Edit& edit = Add(Edit::Kind::StartListedBlock, iBegin);
  edit.Object = &iObject;
  BlockAt = iBegin;
  if (SavesBlocks) Save(edit, iObject);
}

void EditRecorder::BlockChild(std::string_view iLocalName, const std::vector<XmlAttribute>& iAttributes) {
  // The plug-in reads the child, and the property it defines comes back through Properties as an
  // edit.
  LoadGroupElement(*Saver.Plugin, iLocalName, iAttributes, Properties);
}

void EditRecorder::PropertyRecorder::DefineGroup(KELGroup iGroup, std::span<const std::uint8_t> iOctets) {
  // At the block's start, so that the edits stay in the order of their offsets.
  Edit& edit = Recorder.Add(Edit::Kind::BlockProperty, Recorder.BlockAt);
  edit.Number = static_cast<std::uint64_t>(iGroup);
  // Set for empty octets too, because the replay reads the saved text of a property without asking
  // whether there is one.
  edit.Saved = true;
  edit.SavedAt = Recorder.Found.Texts.size();
  edit.SavedLength = iOctets.size();
  if (!iOctets.empty()) Recorder.Found.Texts.append(reinterpret_cast<const char*>(iOctets.data()), iOctets.size());
}

void EditRecorder::StartNumberedBlock(std::uint64_t iBegin, std::uint64_t iNumber) {
  Add(Edit::Kind::StartNumberedBlock, iBegin).Number = iNumber;
  BlockAt = iBegin;
}

void EditRecorder::EndBlock(std::uint64_t iEnd) { Add(Edit::Kind::EndBlock, iEnd); }

void EditRecorder::StartListedElement(std::uint64_t iBegin, const ListedObjects::Object& iObject) {
  // An element that starts in the prefix has no offset within the piece.
  if (iBegin < PrefixSize) return;
  Add(Edit::Kind::StartListedElement, iBegin).Object = &iObject;
}

void EditRecorder::EndListedElement(const ListedElementEnd& iEnd) {
  // With a prefix of 30 and 100 bytes after it, an end tag at 129 is recorded and one at 130 is
  // passed over.
  if (iEnd.Begin >= BytesEnd) return;
  Edit& edit = Add(Edit::Kind::EndListedElement, iEnd.End);
  edit.Object = iEnd.Object;
  edit.Begin = iEnd.Begin - PrefixSize;
  edit.NameAt = Found.Texts.size();
  edit.NameLength = iEnd.Name.size();
  edit.EmptyTag = iEnd.EmptyTag;
  edit.BlockReplaced = iEnd.BlockReplaced;
  Found.Texts.append(iEnd.Name);
  // An element with a block already replaced gets no second one, so nothing is saved for it.
  if (!iEnd.BlockReplaced && SavesBlocks) Save(edit, *iEnd.Object);
}

void ReplayEdits(const PieceEdits& iFound, std::uint64_t iBase, std::uint64_t iBlocksBefore, DocumentEdits& ioEdits) {
  const std::string_view texts = iFound.Texts;
  for (const Edit& edit : iFound.Edits) {
    const std::uint64_t at = iBase + edit.At;
    // No value means that no block was saved for the edit, which differs from a saved text of
    // length 0. The views point into iFound's texts and hold only while those stay unchanged.
    const SavedBlockText saved =
        edit.Saved ? SavedBlockText(texts.substr(edit.SavedAt, edit.SavedLength)) : SavedBlockText();
    switch (edit.Type) {
      case Edit::Kind::StartListedBlock: ioEdits.StartListedBlock(at, *edit.Object, saved); break;
      // The third block of a piece with 40 blocks before it is the document's 43rd.
      case Edit::Kind::StartNumberedBlock: ioEdits.StartNumberedBlock(at, iBlocksBefore + edit.Number); break;
      case Edit::Kind::EndBlock: ioEdits.EndBlock(at); break;
      case Edit::Kind::StartListedElement: ioEdits.StartListedElement(at, *edit.Object); break;
      case Edit::Kind::EndListedElement:
        ioEdits.EndListedElement({edit.Object, edit.EmptyTag, iBase + edit.Begin, at,
                                  texts.substr(edit.NameAt, edit.NameLength), edit.BlockReplaced, saved});
        break;
      case Edit::Kind::BlockProperty:
        ioEdits.BlockProperty(static_cast<std::size_t>(edit.Number),
                              std::span(reinterpret_cast<const std::uint8_t*>(saved->data()), saved->size()));
        break;
    }
  }
}

}  // namespace TavexGps
