#include "plugin/BlockLoader.h"

#include "KELTavexNames.h"

#include "io/Messages.h"
#include "io/WrittenNumber.h"
#include "plugin/ElementAttributes.h"
#include "xml/PropertyBlock.h"

namespace TavexGps {

namespace {

bool IsGroupName(std::string_view iName) { return KELFindGroup(iName).has_value(); }

}  // namespace

void BlockLoader::DefinitionForwarder::DefineProperty(const char* iName, const _SEQUENCE_octet& iValue) {
  const unsigned char* octets = &iValue[0];
  Defined = true;
  const bool underElementName = ElementName != nullptr && iName == ElementName->CastToCharPtr();
  const std::string_view name =
      underElementName ? std::string_view(iName, static_cast<std::size_t>(ElementName->GetLengthInChar())) : iName;
  Receiver.DefineProperty(name, std::span<const std::uint8_t>(octets, static_cast<std::size_t>(iValue.length())));
}

BlockLoader::BlockLoader(KELOsmTavex::Plugin& iPlugin, BlockReceiver& ioReceiver, std::string iInputName)
    : Plugin(iPlugin), Receiver(ioReceiver), Forwarder(ioReceiver), InputName(std::move(iInputName)) {
  Forwarder.ElementName = &ElementName;
}

void BlockLoader::StartElement(std::string_view iPrefix, std::string_view iLocalName,
                               const std::vector<Attribute>& iAttributes, Position iPosition, bool) {
  ++Depth;
  if (BlockDepth != 0) {
    // Inside a block only its children go to the plug-in; deeper elements are its business alone.
    if (Depth == BlockDepth + 1) LoadElement(iLocalName, iAttributes);
    return;
  }
  if (Open.size() < Depth) Open.resize(Depth);
  OpenElement& element = Open[Depth - 1];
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
  if (BlockDepth == 0) return;
  BlockDepth = 0;
  Receiver.EndBlock();
}

void BlockLoader::StartBlock(Position iPosition) {
  ++BlockCount;
  OpenElement* parent = Depth >= 2 ? &Open[Depth - 2] : nullptr;
  const bool newObject = parent == nullptr || !parent->HoldsBlock;
  if (parent != nullptr) parent->HoldsBlock = true;
  const bool hasId = parent != nullptr && parent->HasId;
  if (Deferrals != nullptr) {
    if (hasId) {
      Deferrals->StartBlock(parent->Id, newObject, iPosition);
    } else {
      Deferrals->StartNumberedBlock(newObject);
    }
  } else if (hasId) {
    StartIdBlock(parent->Id, newObject, iPosition);
  } else {
    StartNumberedBlock(BlockCount, newObject);
  }
}

void BlockLoader::StartIdBlock(std::string_view iId, bool iNewObject, Position iPosition) {
  if (!Receiver.StartBlock(iId, iNewObject)) WarnOfChangedId(iId, iPosition);
}

void BlockLoader::WarnOfChangedId(std::string_view iId, Position iPosition) {
  if (WarningsToPassOver > 0) {
    --WarningsToPassOver;
    return;
  }
  ++Warnings;
  ReportError(InputName + ":" + NumberString(iPosition.Line) + ":" + NumberString(iPosition.Column) + ": the id " +
              Quoted(iId) + " holds white space, a control character or '#'; each is printed as U+FFFD");
}

void BlockLoader::StartNumberedBlock(std::uint64_t iNumber, bool iNewObject) {
  Receiver.StartBlock(WrittenNumber(iNumber).View(), iNewObject);
}

void BlockLoader::ReplayNumberedBlock(std::uint64_t iNumber, bool iNewObject) { StartNumberedBlock(iNumber, iNewObject); }

void BlockLoader::ReplayIdWarning(std::string_view iId, Position iPosition) { WarnOfChangedId(iId, iPosition); }

void BlockLoader::ReplayUnknownElement(std::string_view iLocalName) { LoadUnknownElement(iLocalName, {}); }

void BlockLoader::PassOver(std::uint64_t iWarnings, std::uint64_t iUnknownElements) {
  WarningsToPassOver = iWarnings;
  UnknownElementsToPassOver = iUnknownElements;
}

void BlockLoader::LoadElement(std::string_view iLocalName, const std::vector<Attribute>& iAttributes) {
  if (!IsGroupName(iLocalName)) {
    if (Deferrals != nullptr) {
      Deferrals->UnknownElement(iLocalName);
    } else {
      LoadUnknownElement(iLocalName, iAttributes);
    }
    return;
  }
  HandToPlugin(iLocalName, iAttributes);
}

void BlockLoader::HandToPlugin(std::string_view iLocalName, const std::vector<Attribute>& iAttributes) {
  ElementName.Assign(iLocalName.data(), iLocalName.size());
  ElementAttributes attributes(iAttributes);
  Plugin.ResetValues();
  Plugin.ReadElement(nullptr, ElementName, nullptr, attributes);
  Forwarder.Defined = false;
  Plugin.DefineElement(nullptr, ElementName, nullptr, Forwarder);
  if (!Forwarder.Defined) Receiver.SkipUnknownElement();
}

// The plug-in defines nothing for an element it does not know and prints its message, so passing
// over one changes only standard error, where its lines stand already.
void BlockLoader::LoadUnknownElement(std::string_view iLocalName, const std::vector<Attribute>& iAttributes) {
  if (UnknownElementsToPassOver > 0) {
    --UnknownElementsToPassOver;
    Receiver.SkipUnknownElement();
    return;
  }
  ++UnknownElements;
  HandToPlugin(iLocalName, iAttributes);
}

}  // namespace TavexGps
