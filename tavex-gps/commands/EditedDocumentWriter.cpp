/*
 * Moves through the document from front to back, with Done as the offset reached: an edit first
 * brings the copy up to its own place, then gives the copier the new block. While Replacing is
 * set, CopyTo only moves Done, which drops the old block's bytes.
 */
#include "commands/EditedDocumentWriter.h"

#include "io/WrittenNumber.h"

namespace TavexGps {

void EditedDocumentWriter::CopyTo(std::uint64_t iOffset) {
  // A replaced block's own bytes are not written.
  if (iOffset <= Done || Replacing != nullptr) {
    SkipTo(iOffset);
    return;
  }
  // The window must reach from Done to iOffset: with WindowBase 1000, Done 1010 and iOffset 1030,
  // 20 bytes are copied from index 10.
  Copier.Copy(Window.substr(static_cast<std::size_t>(Done - WindowBase), static_cast<std::size_t>(iOffset - Done)));
  Done = iOffset;
}

void EditedDocumentWriter::SkipTo(std::uint64_t iOffset) {
  if (iOffset > Done) Done = iOffset;
}

void EditedDocumentWriter::StartListedBlock(std::uint64_t iBegin, const ListedObjects::Object& iObject,
                                            SavedBlockText iSaved) {
  Listed.MarkFound(iObject);
  CopyTo(iBegin);
  Copier.StartReplacedBlock();
  Replacing = &iObject;
  ReplacingSaved = iSaved;
}

void EditedDocumentWriter::StartNumberedBlock(std::uint64_t iBegin, std::uint64_t iNumber) {
  // For a number not listed Replacing stays null, so EndBlock does nothing and the block is copied
  // like other bytes.
  if (const ListedObjects::Object* object = Listed.FindBlockOwner(WrittenNumber(iNumber).View()))
    StartListedBlock(iBegin, *object, {});
}

void EditedDocumentWriter::EndBlock(std::uint64_t iEnd) {
  if (Replacing == nullptr) return;
  SkipTo(iEnd);
  Copier.EndReplacedBlock(ReplacingSaved ? *ReplacingSaved : Listed.SavedBlock(*Replacing));
  Replacing = nullptr;
}

void EditedDocumentWriter::StartListedElement(std::uint64_t iBegin, const ListedObjects::Object& iObject) {
  Listed.MarkFound(iObject);
  CopyTo(iBegin);
  Indents.push_back(Copier.LineIndent());
}

void EditedDocumentWriter::EndListedElement(const ListedElementEnd& iEnd) {
  // Taken off before the early returns, so that each end matches its own start when elements nest.
  const std::string indent = std::move(Indents.back());
  Indents.pop_back();
  if (iEnd.BlockReplaced) return;
  const std::string_view block = iEnd.Saved ? *iEnd.Saved : Listed.SavedBlock(*iEnd.Object);
  if (block.empty()) return;
  if (iEnd.EmptyTag) {
    // Leaves out the closing "/>": for a tag ending at 50, bytes up to 48 are copied and two are
    // passed over.
    CopyTo(iEnd.End - 2);
    SkipTo(iEnd.End);
    Copier.InsertIntoEmptyTag(block, indent, iEnd.Name);
  } else {
    CopyTo(iEnd.Begin);
    Copier.InsertBeforeEndTag(block, indent);
  }
}

}  // namespace TavexGps
