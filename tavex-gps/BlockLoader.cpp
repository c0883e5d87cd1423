#include "BlockLoader.h"

#include <algorithm>
#include <charconv>

#include "KELTavexNames.h"

#include "Messages.h"
#include "PropertyBlock.h"

namespace TavexGps {

namespace {

bool IsGroupName(std::string_view iName) {
  return std::find(KELGroupNames.begin(), KELGroupNames.end(), iName) != KELGroupNames.end();
}

}  // namespace

void BlockLoader::DefinitionForwarder::DefineProperty(const char* iName, const _SEQUENCE_octet& iValue) {
  const unsigned char* octets = &iValue[0];
  Defined = true;
  Receiver.DefineProperty(iName, std::span<const std::uint8_t>(octets, static_cast<std::size_t>(iValue.length())));
}

BlockLoader::BlockLoader(KELOsmTavex::Plugin& iPlugin, BlockReceiver& ioReceiver, LoadMessages& ioMessages,
                         std::uint64_t iBlocksBefore)
    : Plugin(iPlugin),
      Receiver(ioReceiver),
      Messages(ioMessages),
      Forwarder(ioReceiver),
      BlocksBefore(iBlocksBefore),
      BlockCount(iBlocksBefore) {}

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
  if (parent != nullptr && parent->HasId) {
    if (!Receiver.StartBlock(parent->Id, newObject)) {
      Messages.Warning(iPosition.Line, ":" + std::to_string(iPosition.Column) + ": the id " + Quoted(parent->Id) +
                                           " holds white space, a control character or '#'; each is printed as U+FFFD");
    }
  } else {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, BlockCount);
    Receiver.StartBlock(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)), newObject);
  }
}

void BlockLoader::LoadElement(std::string_view iLocalName, const std::vector<Attribute>& iAttributes) {
  ElementName.Assign(iLocalName.data(), iLocalName.size());
  // The plug-in asks for attributes by plain names, which no prefixed attribute can match.
  ElementAttributes.Clear();
  for (const Attribute& attribute : iAttributes) {
    if (attribute.Prefix.empty()) ElementAttributes.Add(attribute.LocalName, attribute.Value);
  }
  // The plug-in's answer to a name it does not know is fixed (its line on standard error, and no
  // property), and where that line stands among the others is the messages' business.
  if (!IsGroupName(iLocalName)) {
    Messages.UnknownElement(ElementName, ElementAttributes);
    Receiver.SkipUnknownElement();
    return;
  }
  Forwarder.Defined = false;
  LoadThroughPlugin(Plugin, ElementName, ElementAttributes, Forwarder);
  if (!Forwarder.Defined) Receiver.SkipUnknownElement();
}

void LoadThroughPlugin(KELOsmTavex::Plugin& ioPlugin, const KELUnicodeString& iName, StandIn::Attributes& ioAttributes,
                       KELOsmTavexLoader& ioLoader) {
  ioPlugin.ResetValues();
  ioPlugin.ReadElement(nullptr, iName, nullptr, ioAttributes);
  ioPlugin.DefineElement(nullptr, iName, nullptr, ioLoader);
}

}  // namespace TavexGps
