#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/DocumentEdits.h"
#include "io/OutputBuffer.h"
#include "listing/ListedObjects.h"
#include "xml/DocumentCopier.h"

namespace TavexGps {

// Carries out a document's edits on the output: copies its bytes as they are, writes the blocks
// that the listed objects' groups save to in place of those they replace or into their elements,
// and marks the listed objects that the document has. The only one that saves blocks.
class EditedDocumentWriter final : public DocumentEdits {
 public:
  EditedDocumentWriter(OutputBuffer& ioOutput, ListedObjects& ioListed) : Copier(ioOutput), Listed(ioListed) {}

  void Bytes(std::string_view iBytes, std::uint64_t iBase) override {
    Window = iBytes;
    WindowBase = iBase;
  }
  void CopyTo(std::uint64_t iOffset) override;
  void StartListedBlock(std::uint64_t iBegin, const ListedObjects::Object& iObject, SavedBlockText iSaved) override;
  void StartNumberedBlock(std::uint64_t iBegin, std::uint64_t iNumber) override;
  void EndBlock(std::uint64_t iEnd) override;
  void StartListedElement(std::uint64_t iBegin, const ListedObjects::Object& iObject) override;
  void EndListedElement(const ListedElementEnd& iEnd) override;

  // Writes whatever the copier holds back; the document is written.
  void Finish() { Copier.Finish(); }

 private:
  // Passes over the document's bytes up to iOffset, written or not.
  void SkipTo(std::uint64_t iOffset);

  DocumentCopier Copier;
  ListedObjects& Listed;
  std::string_view Window;
  std::uint64_t WindowBase = 0;
  std::uint64_t Done = 0;                            // the document offset up to which bytes are written or passed over
  const ListedObjects::Object* Replacing = nullptr;  // the object of the block being replaced
  SavedBlockText ReplacingSaved;
  // The blanks that start the line of each open listed element's start tag.
  std::vector<std::string> Indents;
};

}  // namespace TavexGps
