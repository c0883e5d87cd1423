#include "commands/EditRecorder.h"

namespace TavexGps {

using Edit = PieceEdits::Edit;

EditRecorder::EditRecorder(PieceEdits& oEdits, std::size_t iPrefixSize, std::size_t iBytesSize)
    : Found(oEdits), PrefixSize(iPrefixSize), BytesEnd(iPrefixSize + iBytesSize) {
  Found.Edits.clear();
  Found.Names.clear();
}

Edit& EditRecorder::Add(Edit::Kind iKind, std::uint64_t iAt) {
  Edit& edit = Found.Edits.emplace_back();
  edit.Type = iKind;
  edit.At = iAt - PrefixSize;
  return edit;
}

void EditRecorder::StartBlock(std::uint64_t iBegin, const ListedObjects::Object& iObject) {
  Add(Edit::Kind::StartBlock, iBegin).Object = &iObject;
}

void EditRecorder::StartNumberedBlock(std::uint64_t iBegin, std::uint64_t iNumber) {
  Add(Edit::Kind::StartNumberedBlock, iBegin).Number = iNumber;
}

void EditRecorder::EndBlock(std::uint64_t iEnd) { Add(Edit::Kind::EndBlock, iEnd); }

void EditRecorder::StartListedElement(std::uint64_t iBegin, const ListedObjects::Object& iObject) {
  if (iBegin < PrefixSize) return;
  Add(Edit::Kind::StartListedElement, iBegin).Object = &iObject;
}

void EditRecorder::EndListedElement(const ListedElementEnd& iEnd) {
  if (iEnd.Begin >= BytesEnd) return;
  Edit& edit = Add(Edit::Kind::EndListedElement, iEnd.End);
  edit.Begin = iEnd.Begin - PrefixSize;
  edit.NameAt = Found.Names.size();
  edit.NameLength = iEnd.Name.size();
  edit.EmptyTag = iEnd.EmptyTag;
  edit.BlockReplaced = iEnd.BlockReplaced;
  Found.Names.append(iEnd.Name);
}

void ReplayEdits(const PieceEdits& iFound, std::uint64_t iBase, std::uint64_t iBlocksBefore, DocumentEdits& ioEdits) {
  for (const Edit& edit : iFound.Edits) {
    const std::uint64_t at = iBase + edit.At;
    switch (edit.Type) {
      case Edit::Kind::StartBlock: ioEdits.StartBlock(at, *edit.Object); break;
      case Edit::Kind::StartNumberedBlock: ioEdits.StartNumberedBlock(at, iBlocksBefore + edit.Number); break;
      case Edit::Kind::EndBlock: ioEdits.EndBlock(at); break;
      case Edit::Kind::StartListedElement: ioEdits.StartListedElement(at, *edit.Object); break;
      case Edit::Kind::EndListedElement:
        ioEdits.EndListedElement({edit.EmptyTag, iBase + edit.Begin, at,
                                  std::string_view(iFound.Names).substr(edit.NameAt, edit.NameLength),
                                  edit.BlockReplaced});
        break;
    }
  }
}

}  // namespace TavexGps
