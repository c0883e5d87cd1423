#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KELOsmTavexPlugin.h"
#include "commands/DocumentEdits.h"
#include "listing/ListedObjects.h"
#include "words/GroupEdits.h"
#include "words/GroupHolder.h"
#include "words/GroupWords.h"
#include "words/ObjectEdits.h"

namespace TavexGps {

// The property that the plug-in defines for one child element of a block, as a host loads it
// (ResetValues, ReadElement, DefineElement), with ioLoader receiving it: nothing for an element
// that is none of the groups, of which the plug-in would only say so.
void LoadBlockChild(KELOsmTavex::Plugin& ioPlugin, std::string_view iLocalName,
                    const std::vector<XmlAttribute>& iAttributes, KELOsmTavexLoader& ioLoader);

// The edits of a table in words, between the editor and the writer, as one job, or between the
// jobs' recorded edits and the writer, where the jobs have loaded the blocks' children: a block of an
// object with rows is held until its end, its children loaded through the plug-in as a host
// loads them, and the rows applied to what they define. A block that the rows change is
// replaced by what the plug-in saves for all its groups; one they leave as it was keeps its
// bytes. Every other edit goes on to the writer as it comes.
class TableEdits final : public DocumentEdits {
 public:
  // iEdits: the group edits of each object, by ListedObjects::Object::Number. With
  // iIntoElements false, no block goes into an element that holds none (set changes only the
  // objects that load lists), and only blocks make an object found. With oRefusals, the edits are
  // checked against the document's texts (ApplyGroupEdits), and what is refused goes there.
  TableEdits(DocumentEdits& ioWriter, ListedObjects& ioListed, const ObjectEdits& iEdits, KELOsmTavex::Plugin& ioPlugin,
             bool iIntoElements, std::vector<EditRefusal>* oRefusals);

  void Bytes(std::string_view iBytes, std::uint64_t iBase) override { Writer.Bytes(iBytes, iBase); }
  void CopyTo(std::uint64_t iOffset) override { Writer.CopyTo(iOffset); }
  void StartListedBlock(std::uint64_t iBegin, const ListedObjects::Object& iObject, SavedBlockText) override;
  void StartNumberedBlock(std::uint64_t iBegin, std::uint64_t iNumber) override;
  void EndBlock(std::uint64_t iEnd) override;
  void StartListedElement(std::uint64_t iBegin, const ListedObjects::Object& iObject) override;
  void EndListedElement(const ListedElementEnd& iEnd) override;
  void BlockChild(std::string_view iLocalName, const std::vector<XmlAttribute>& iAttributes) override;
  void BlockProperty(std::size_t iGroup, std::span<const std::uint8_t> iOctets) override;
  std::uint64_t HeldFrom() const override { return Held != nullptr ? HeldBegin : UINT64_MAX; }

  // How many blocks the rows changed.
  std::uint64_t BlocksChanged() const { return Changed; }

 private:
  // Records what the plug-in defines for one child element.
  class GroupCatcher final : public KELOsmTavexLoader {
   public:
    void DefineProperty(const char* iName, const _SEQUENCE_octet& iValue) override;
    BlockGroupOctets* Groups = nullptr;
  };

  DocumentEdits& Writer;
  ListedObjects& Listed;
  const ObjectEdits& Edits;
  KELOsmTavex::Plugin& Plugin;
  GroupWords Words;
  bool IntoElements;
  std::vector<EditRefusal>* Refusals;
  std::vector<GroupEdit> ObjectRows;
  const ListedObjects::Object* Held = nullptr;
  std::uint64_t HeldBegin = 0;
  BlockGroupOctets Groups;
  GroupCatcher Catcher;
  ListedObjects::Object Saving;
  GroupHolder Holder;
  std::string Block;
  std::uint64_t Changed = 0;
};

}  // namespace TavexGps
