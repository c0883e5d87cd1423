#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "listing/ListedObjects.h"
#include "xml/XmlDocumentParser.h"

namespace TavexGps {

// A listed object's block as a job saved it already, when it did.
using SavedBlockText = std::optional<std::string_view>;

// The end of an element whose id is listed, where its object's block goes unless one of its own
// blocks was replaced.
struct ListedElementEnd {
  const ListedObjects::Object* Object = nullptr;
  bool EmptyTag = false;    // the element is one empty-element tag
  std::uint64_t Begin = 0;  // of its end tag, or of its empty-element tag
  std::uint64_t End = 0;    // after that tag
  std::string_view Name;    // the element's name as the document writes it
  bool BlockReplaced = false;
  SavedBlockText Saved;
};

// What apply does to a document, as a DocumentEditor finds it: each at offsets in the document,
// in document order. A block started is ended before any other edit.
class DocumentEdits {
 public:
  virtual ~DocumentEdits() = default;
  // The document's bytes from offset iBase on, up to those read so far, for the edits that follow.
  virtual void Bytes(std::string_view iBytes, std::uint64_t iBase) = 0;
  // The bytes before iOffset stand as they are, but for the edits given.
  virtual void CopyTo(std::uint64_t iOffset) = 0;
  // A block of the listed object iObject starts at iBegin, and is replaced by iObject's.
  virtual void StartListedBlock(std::uint64_t iBegin, const ListedObjects::Object& iObject, SavedBlockText iSaved) = 0;
  // A block whose parent has no id starts at iBegin: the iNumber-th block of the document, which
  // is replaced when that number is listed.
  virtual void StartNumberedBlock(std::uint64_t iBegin, std::uint64_t iNumber) = 0;
  // The block started last ends before iEnd.
  virtual void EndBlock(std::uint64_t iEnd) = 0;
  // An element of the listed object iObject starts at iBegin.
  virtual void StartListedElement(std::uint64_t iBegin, const ListedObjects::Object& iObject) = 0;
  // The listed element started last and not yet ended ends.
  virtual void EndListedElement(const ListedElementEnd& iEnd) = 0;

  // For edits that decide what becomes of a block only at its end (a table in words): each child
  // element of a block being replaced, as the parser reports it.
  virtual void BlockChild(std::string_view, const std::vector<XmlAttribute>&) {}
  // The same, as a job that read the piece found it: the property the plug-in defined for a child.
  virtual void BlockProperty(std::size_t /*iGroup*/, std::span<const std::uint8_t>) {}
  // The document offset from which the editor must keep the bytes it reads, for edits still to
  // come there; UINT64_MAX for none.
  virtual std::uint64_t UnsettledFrom() const { return UINT64_MAX; }
};

}  // namespace TavexGps
