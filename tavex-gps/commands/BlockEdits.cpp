#include "commands/BlockEdits.h"

#include <algorithm>
#include <cstddef>

#include "KELTavexNames.h"
#include "io/WrittenNumber.h"
#include "listing/GroupForm.h"
#include "plugin/ElementLoad.h"

namespace TavexGps {

namespace {

// Whether a block that defines iLoaded holds exactly the groups of iForm, in which each group
// stands once at most, as a listing gives it.
bool HoldsExactly(const BlockGroupOctets& iLoaded, std::string_view iForm) {
  std::size_t listed = 0;
  bool same = true;
  ForEachFormGroup(iForm, [&](std::size_t iGroup, std::span<const std::uint8_t> iOctets) {
    ++listed;
    same = same && iLoaded.Has(iGroup) && std::ranges::equal(iLoaded.OctetsOf(iGroup), iOctets);
  });
  return same && listed == iLoaded.Count();
}

}  // namespace

BlockEdits::BlockEdits(DocumentEdits& ioWriter, const ApplyEdits& iEdits, KELOsmTavex::Plugin& ioPlugin)
    : Writer(ioWriter),
      Listed(iEdits.Listed),
      Rows(iEdits.Rows),
      Refusals(iEdits.Refusals),
      Plugin(ioPlugin),
      Words(ioPlugin),
      IntoElements(iEdits.IntoElements) {}

void BlockEdits::StartListedBlock(std::uint64_t iBegin, const ListedObjects::Object& iObject, SavedBlockText iSaved) {
  Listed.MarkFound(iObject);
  Pending = &iObject;
  PendingBegin = iBegin;
  PendingSaved = iSaved;
  Groups.Clear();
  DefinedTwice = false;
}

void BlockEdits::StartNumberedBlock(std::uint64_t iBegin, std::uint64_t iNumber) {
  if (const ListedObjects::Object* object = Listed.FindBlockOwner(WrittenNumber(iNumber).View()))
    StartListedBlock(iBegin, *object, {});
}

void BlockEdits::BlockChild(std::string_view iLocalName, const std::vector<XmlAttribute>& iAttributes) {
  if (Pending != nullptr) LoadGroupElement(Plugin, iLocalName, iAttributes, Catcher);
}

void BlockEdits::BlockProperty(std::size_t iGroup, std::span<const std::uint8_t> iOctets) {
  if (Pending != nullptr && iGroup < BlockGroupOctets::kGroups) Define(iGroup, iOctets);
}

void BlockEdits::GroupCatcher::DefineGroup(KELGroup iGroup, std::span<const std::uint8_t> iOctets) {
  Edits.Define(static_cast<std::size_t>(iGroup), iOctets);
}

void BlockEdits::Define(std::size_t iGroup, std::span<const std::uint8_t> iOctets) {
  DefinedTwice = DefinedTwice || Groups.Has(iGroup);
  Groups.Define(iGroup, iOctets);
}

void BlockEdits::EndBlock(std::uint64_t iEnd) {
  if (Pending == nullptr) return;
  const ListedObjects::Object& object = *Pending;
  Pending = nullptr;
  // A listing's object is saved from its groups by whoever saves it; a table's from the rows'.
  SavedBlockText block = PendingSaved;
  if (Rows == nullptr) {
    if (!DefinedTwice && HoldsExactly(Groups, Listed.GroupsOf(object))) return;
  } else {
    Rows->Unpack(Listed.NumberOf(object), ObjectRows);
    if (!ApplyGroupEdits(Words, ObjectRows, Groups, Refusals)) return;
    block = SavedFromGroups();
  }
  ++Changed;
  Writer.StartListedBlock(PendingBegin, object, block);
  Writer.EndBlock(iEnd);
}

std::string_view BlockEdits::SavedFromGroups() {
  Saving.clear();
  for (std::size_t group = 0; group < BlockGroupOctets::kGroups; ++group) {
    if (Groups.Has(group)) AppendFormGroup(Saving, group, Groups.OctetsOf(group));
  }
  ListedObjects::SaveBlock(Saving, Plugin, Holder, Block);
  return Block;
}

void BlockEdits::StartListedElement(std::uint64_t iBegin, const ListedObjects::Object& iObject) {
  if (IntoElements) Writer.StartListedElement(iBegin, iObject);
}

void BlockEdits::EndListedElement(const ListedElementEnd& iEnd) {
  if (!IntoElements) return;
  if (iEnd.BlockReplaced) {
    Writer.EndListedElement(iEnd);
    return;
  }
  // The element gets a block made from the object's groups, when it has any. A table's object
  // holds none, so that the table is not held twice: they are made here from its rows alone,
  // checked against no groups (a table of changes is always checked, and a row of it that
  // expects a text of the document is refused rather than made a group).
  if (Rows == nullptr) {
    if (!Listed.GroupsOf(*iEnd.Object).empty()) ++Changed;
    Writer.EndListedElement(iEnd);
    return;
  }
  Rows->Unpack(Listed.NumberOf(*iEnd.Object), ObjectRows);
  Groups.Clear();
  ApplyGroupEdits(Words, ObjectRows, Groups, Refusals);
  if (Groups.Count() != 0) ++Changed;
  ListedElementEnd end = iEnd;
  end.Saved = SavedFromGroups();
  Writer.EndListedElement(end);
}

}  // namespace TavexGps
