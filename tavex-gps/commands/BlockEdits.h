#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KELOsmTavexPlugin.h"
#include "commands/ApplyEdits.h"
#include "commands/DocumentEdits.h"
#include "listing/ListedObjects.h"
#include "plugin/ElementLoad.h"
#include "words/GroupEdits.h"
#include "words/GroupHolder.h"
#include "words/GroupWords.h"

namespace TavexGps {

// The edits of apply and set between the editor and the writer, as one job, or between the
// jobs' recorded edits and the writer, where the jobs have loaded the blocks' children: a block of
// a listed object is pending until its end, its children loaded through the plug-in as a host loads
// them, and what they define set beside what the block is to hold: the listed groups, or, for a
// table in words, what the rows make of the block's own groups. A block that would hold other
// groups is replaced by what the plug-in saves for them; one that would hold the same keeps its
// bytes, so that what was loaded, applied, changes nothing. Every other edit goes on to the
// writer as it comes.
class BlockEdits final : public DocumentEdits {
 public:
  // With iEdits.IntoElements false, no block goes into an element that holds none (set changes
  // only the objects that load lists), and only blocks make an object found.
  BlockEdits(DocumentEdits& ioWriter, const ApplyEdits& iEdits, KELOsmTavex::Plugin& ioPlugin);

  void Bytes(std::string_view iBytes, std::uint64_t iBase) override { Writer.Bytes(iBytes, iBase); }
  void CopyTo(std::uint64_t iOffset) override { Writer.CopyTo(iOffset); }
  void StartListedBlock(std::uint64_t iBegin, const ListedObjects::Object& iObject, SavedBlockText iSaved) override;
  void StartNumberedBlock(std::uint64_t iBegin, std::uint64_t iNumber) override;
  void EndBlock(std::uint64_t iEnd) override;
  void StartListedElement(std::uint64_t iBegin, const ListedObjects::Object& iObject) override;
  void EndListedElement(const ListedElementEnd& iEnd) override;
  void BlockChild(std::string_view iLocalName, const std::vector<XmlAttribute>& iAttributes) override;
  void BlockProperty(std::size_t iGroup, std::span<const std::uint8_t> iOctets) override;
  std::uint64_t UnsettledFrom() const override { return Pending != nullptr ? PendingBegin : UINT64_MAX; }

  // How many blocks were replaced.
  std::uint64_t BlocksChanged() const { return Changed; }

 private:
  // Records what the plug-in defines for one child element.
  class GroupCatcher final : public GroupDefinitions {
   public:
    explicit GroupCatcher(BlockEdits& ioEdits) : Edits(ioEdits) {}

   private:
    void DefineGroup(KELGroup iGroup, std::span<const std::uint8_t> iOctets) override;

    BlockEdits& Edits;
  };

  // The pending block defines iGroup.
  void Define(std::size_t iGroup, std::span<const std::uint8_t> iOctets);

  // What the plug-in saves for Groups, in Block.
  std::string_view SavedFromGroups();

  DocumentEdits& Writer;
  ListedObjects& Listed;
  // By the listed objects' numbers; null for a listing, whose groups replace the blocks'.
  const ObjectEdits* Rows;
  std::vector<InputFault>* Refusals;
  std::vector<GroupEdit> ObjectRows;
  KELOsmTavex::Plugin& Plugin;
  GroupWords Words;
  bool IntoElements;
  const ListedObjects::Object* Pending = nullptr;
  std::uint64_t PendingBegin = 0;
  SavedBlockText PendingSaved;  // the listed object's block as a job saved it
  BlockGroupOctets Groups;
  // Whether the pending block defines a group more than once, which no listing can say again.
  bool DefinedTwice = false;
  GroupCatcher Catcher{*this};
  std::string Saving;  // Groups in the group form
  GroupHolder Holder;
  std::string Block;
  std::uint64_t Changed = 0;
};

}  // namespace TavexGps
