/*
 * Holds back each listed block from its start to its end, so that the rows can be applied to all
 * its groups at once. In between, the groups arrive either as child elements, which the plug-in
 * loads into Catcher, or as octets loaded already, through BlockProperty. EndBlock applies the
 * rows and passes the block to the writer only if they changed it. Held is null outside such a
 * block, and children are then ignored.
 */
#include "commands/TableEdits.h"

#include <cstddef>

#include "KELTavexNames.h"
#include "KELUnicodeString.h"
#include "io/WrittenNumber.h"
#include "plugin/ElementAttributes.h"

namespace TavexGps {

TableEdits::TableEdits(DocumentEdits& ioWriter, ListedObjects& ioListed, const ObjectEdits& iEdits,
                       KELOsmTavex::Plugin& ioPlugin, bool iIntoElements, std::vector<EditRefusal>* oRefusals)
    : Writer(ioWriter),
      Listed(ioListed),
      Edits(iEdits),
      Plugin(ioPlugin),
      Words(ioPlugin),
      IntoElements(iIntoElements),
      Refusals(oRefusals) {
  // The catcher writes straight into this object's Groups, so the pointer holds only as long as
  // the object stays where it is.
  Catcher.Groups = &Groups;
}

// The object counts as found here, whether or not its rows change the block later. Groups is
// emptied so that nothing of the block before is carried over.
void TableEdits::StartListedBlock(std::uint64_t iBegin, const ListedObjects::Object& iObject, SavedBlockText) {
  Listed.MarkFound(iObject);
  Held = &iObject;
  HeldBegin = iBegin;
  Groups = {};
}

// The block's number is looked up as decimal text. Without an owner in the list nothing is held,
// and the block passes with its bytes as they are.
void TableEdits::StartNumberedBlock(std::uint64_t iBegin, std::uint64_t iNumber) {
  if (const ListedObjects::Object* object = Listed.FindBlockOwner(WrittenNumber(iNumber).View()))
    StartListedBlock(iBegin, *object, {});
}

void LoadBlockChild(KELOsmTavex::Plugin& ioPlugin, std::string_view iLocalName,
                    const std::vector<XmlAttribute>& iAttributes, KELOsmTavexLoader& ioLoader) {
  if (!KELFindGroup(iLocalName)) return;
  const KELUnicodeString name(iLocalName.data(), iLocalName.size());
  ElementAttributes attributes(iAttributes);
  ioPlugin.ResetValues();
  ioPlugin.ReadElement(nullptr, name, nullptr, attributes);
  ioPlugin.DefineElement(nullptr, name, nullptr, ioLoader);
}

void TableEdits::BlockChild(std::string_view iLocalName, const std::vector<XmlAttribute>& iAttributes) {
  if (Held != nullptr) LoadBlockChild(Plugin, iLocalName, iAttributes, Catcher);
}

void TableEdits::BlockProperty(std::size_t iGroup, std::span<const std::uint8_t> iOctets) {
  // A group defined twice in a block keeps its last octets, since emplace replaces the earlier
  // ones.
  if (Held != nullptr && iGroup < Groups.size()) Groups[iGroup].emplace(iOctets.begin(), iOctets.end());
}

void TableEdits::GroupCatcher::DefineProperty(const char* iName, const _SEQUENCE_octet& iValue) {
  const std::optional<KELGroup> group = KELFindGroup(iName);
  if (!group) return;
  const auto length = static_cast<std::size_t>(iValue.length());
  // An empty sequence has no first element to point at. Its group is still recorded, with no
  // octets, which differs from a group the block does not define.
  const std::uint8_t* octets = length > 0 ? &iValue[0] : nullptr;
  (*Groups)[static_cast<std::size_t>(*group)].emplace(octets, octets + length);
}

void TableEdits::EndBlock(std::uint64_t iEnd) {
  if (Held == nullptr) return;
  const ListedObjects::Object& object = *Held;
  // Released before anything else, so that HeldFrom no longer reports this block, whichever way
  // the method returns.
  Held = nullptr;
  Edits.Unpack(object.Number, ObjectRows);
  if (!ApplyGroupEdits(Words, ObjectRows, Groups, Refusals)) return;
  ++Changed;
  Saving.Groups.clear();
  for (std::size_t group = 0; group < Groups.size(); ++group) {
    if (Groups[group]) ListedObjects::AppendGroup(Saving, group, *Groups[group]);
  }
  ListedObjects::SaveBlock(Saving, Plugin, Holder, Block);
  // The writer hears of the block only now, its start and end in one go, with the start remembered
  // in HeldBegin.
  Writer.StartListedBlock(HeldBegin, object, Block);
  Writer.EndBlock(iEnd);
}

void TableEdits::StartListedElement(std::uint64_t iBegin, const ListedObjects::Object& iObject) {
  if (IntoElements) Writer.StartListedElement(iBegin, iObject);
}

void TableEdits::EndListedElement(const ListedElementEnd& iEnd) {
  if (!IntoElements) return;
  if (Refusals != nullptr && !iEnd.BlockReplaced) {
    // The element gets a block made from the rows alone: they are checked against no groups.
    Edits.Unpack(iEnd.Object->Number, ObjectRows);
    BlockGroupOctets none;
    // Run for the refusals alone: the groups it fills are thrown away, and the writer handles the
    // element below.
    ApplyGroupEdits(Words, ObjectRows, none, Refusals);
  }
  Writer.EndListedElement(iEnd);
}

}  // namespace TavexGps
