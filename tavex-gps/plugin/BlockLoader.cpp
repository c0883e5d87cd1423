/*
 * Follows a document's elements by depth and hands the children of each property block to the
 * plug-in. StartElement keeps the ids of open elements and reports a block's start through the
 * deferrals; a child named as a group goes through HandToPlugin, and what the plug-in defines
 * reaches the receiver through the forwarder. Calls have to come in document order, with Finish
 * last, as Depth and BlockDepth carry the state between them.
 */
#include "plugin/BlockLoader.h"

#include "KELTavexNames.h"

#include "plugin/ElementAttributes.h"
#include "plugin/ElementLoad.h"
#include "xml/PropertyBlock.h"

namespace TavexGps {

namespace {

bool IsGroupName(std::string_view iName) { return KELFindGroup(iName).has_value(); }

}  // namespace

void BlockLoader::DefinitionForwarder::DefineProperty(const char* iName, const _SEQUENCE_octet& iValue) {
  const unsigned char* octets = &iValue[0];
  Defined = true;
  // Compares addresses, not text: a name passed from ElementName's own buffer has a known length,
  // while another is measured up to its null.
  const bool underElementName = ElementName != nullptr && iName == ElementName->CastToCharPtr();
  const std::string_view name =
      underElementName ? std::string_view(iName, static_cast<std::size_t>(ElementName->GetLengthInChar())) : iName;
  Receiver.DefineProperty(name, std::span<const std::uint8_t>(octets, static_cast<std::size_t>(iValue.length())));
}

BlockLoader::BlockLoader(KELOsmTavex::Plugin& iPlugin, BlockReceiver& ioReceiver, BlockDeferrals& ioDeferrals)
    : Plugin(iPlugin), Receiver(ioReceiver), Deferrals(ioDeferrals), Forwarder(ioReceiver) {
  Forwarder.ElementName = &ElementName;
}

void BlockLoader::StartElement(std::string_view iPrefix, std::string_view iLocalName,
                               const std::vector<Attribute>& iAttributes, Position iPosition, bool) {
  ++Depth;
  // With a block at depth 2, elements at depth 3 are loaded and deeper ones passed over.
  if (BlockDepth != 0) {
    // Inside a block only its children go to the plug-in; deeper elements are its business alone.
    if (Depth == BlockDepth + 1) LoadElement(iLocalName, iAttributes);
    return;
  }
  // Entries are reused by later elements of the same depth, so HasId and HoldsBlock are set anew
  // for each.
  if (Open.size() < Depth) Open.resize(Depth);
  BlockParent& element = Open[Depth - 1];
  const std::string_view* id = OwnId(iAttributes);
  element.HasId = id != nullptr;
  if (element.HasId) element.Id.assign(*id);
  element.HoldsBlock = false;

  if (IsPropertyBlock(iPrefix, iLocalName, iAttributes)) {
    BlockDepth = Depth;
    StartBlock(iPosition);
  }
}

void BlockLoader::EndElement(bool) {
  if (Depth == BlockDepth) {
    BlockDepth = 0;
    Receiver.EndBlock();
  }
  // Also inside a block, which may hold any number of elements, so that a receiver can keep
  // what waits to be written bounded.
  Receiver.EndElement();
  --Depth;
}

void BlockLoader::Finish() {
  if (BlockDepth != 0) {
    BlockDepth = 0;
    Receiver.BreakOffBlock();
  }
  Receiver.WriteBatch();
}

void BlockLoader::StartBlock(Position iPosition) {
  // Blocks whose parent has an id count too, so a document's third block gets number 3 even if it
  // is the first without one.
  ++BlockCount;
  BlockParent* parent = Depth >= 2 ? &Open[Depth - 2] : nullptr;
  const bool newObject = parent == nullptr || !parent->HoldsBlock;
  if (parent != nullptr) parent->HoldsBlock = true;
  if (parent != nullptr && parent->HasId) {
    Deferrals.StartIdBlock(parent->Id, newObject, iPosition);
  } else {
    Deferrals.StartNumberedBlock(BlockCount, newObject);
  }
}

void BlockLoader::LoadElement(std::string_view iLocalName, const std::vector<Attribute>& iAttributes) {
  if (IsGroupName(iLocalName)) {
    HandToPlugin(iLocalName, iAttributes);
  } else {
    Deferrals.UnknownElement(iLocalName, iAttributes);
  }
}

void BlockLoader::HandToPlugin(std::string_view iLocalName, const std::vector<Attribute>& iAttributes) {
  ElementName.Assign(iLocalName.data(), iLocalName.size());
  ElementAttributes attributes(iAttributes);
  // Cleared before each element, or a definition made for an earlier one would hide that this one
  // defined nothing.
  Forwarder.Defined = false;
  TavexGps::LoadElement(Plugin, ElementName, attributes, Forwarder);
  if (!Forwarder.Defined) Receiver.SkipUnknownElement();
}

}  // namespace TavexGps
