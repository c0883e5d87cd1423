#include "BlockLoader.h"

#include <algorithm>
#include <charconv>

#include "KELTavexNames.h"

#include "ListingFormat.h"
#include "Messages.h"
#include "Utf8.h"

namespace TavexGps {

namespace {

constexpr std::string_view kBlockElement = "Plugin";
constexpr std::string_view kBlockName = "GraphicPropertySet";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The unprefixed attribute iName, or null.
const BlockLoader::Attribute* FindAttribute(const std::vector<BlockLoader::Attribute>& iAttributes,
                                            std::string_view iName) {
  for (const BlockLoader::Attribute& attribute : iAttributes) {
    if (attribute.Prefix.empty() && attribute.LocalName == iName) return &attribute;
  }
  return nullptr;
}

// An id as one token of the listing: what a listing cannot carry in an id (white space, control
// characters, and '#', which starts a comment) becomes U+FFFD. Returns whether anything changed.
bool AppendListingId(std::string& oText, std::string_view iId) {
  bool changed = false;
  for (std::size_t i = 0; i < iId.size();) {
    // Most ids are printable ASCII, which a listing carries as it is.
    const auto byte = static_cast<unsigned char>(iId[i]);
    if (byte > ' ' && byte < 0x7F && byte != '#') {
      oText.push_back(iId[i++]);
      continue;
    }
    const std::size_t length = Utf8SequenceLength(iId.substr(i));
    const std::string_view character = iId.substr(i, length > 0 ? length : 1);
    if (length == 0 || character == " " || character == "#" || IsControlCharacter(character)) {
      oText.append(kReplacementCharacter);
      changed = true;
    } else {
      oText.append(character);
    }
    i += character.size();
  }
  return changed;
}

bool IsGroupName(std::string_view iName) {
  return std::find(KELGroupNames.begin(), KELGroupNames.end(), iName) != KELGroupNames.end();
}

}  // namespace

void PrintingLoader::DefineProperty(const char* iName, const _SEQUENCE_octet& iValue) {
  const unsigned char* octets = &iValue[0];
  AppendGroupLine(Lines, iName,
                  std::span<const std::uint8_t>(octets, static_cast<std::size_t>(iValue.length())));
}

BlockLoader::BlockLoader(KELOsmTavex::Plugin& iPlugin, BlockReport& ioReport)
    : Plugin(iPlugin), Report(ioReport), Loader(ioReport.Lines()) {}

void BlockLoader::StartElement(std::string_view iPrefix, std::string_view iLocalName,
                               const std::vector<Attribute>& iAttributes, Position iPosition) {
  ++Depth;
  if (BlockDepth != 0) {
    // Inside a block only its children go to the plug-in; deeper elements are its business alone.
    if (Depth == BlockDepth + 1) LoadElement(iLocalName, iAttributes);
    return;
  }
  if (Open.size() < Depth) Open.resize(Depth);
  OpenElement& element = Open[Depth - 1];
  const Attribute* id = FindAttribute(iAttributes, "id");
  element.HasId = id != nullptr && !id->Value.empty();
  if (element.HasId) element.Id.assign(id->Value);

  if (iPrefix.empty() && iLocalName == kBlockElement) {
    const Attribute* name = FindAttribute(iAttributes, "name");
    if (name != nullptr && name->Value == kBlockName) {
      BlockDepth = Depth;
      StartBlock(iPosition);
    }
  }
}

void BlockLoader::EndElement() {
  if (Depth == BlockDepth) BlockDepth = 0;
  // Also inside a block, which may hold any number of elements: the printed lines are whole at
  // every element's end, and what waits to be written stays bounded.
  Report.ElementEnded();
  --Depth;
}

void BlockLoader::StartBlock(Position iPosition) {
  ++BlockCount;
  const OpenElement* parent = Depth >= 2 ? &Open[Depth - 2] : nullptr;
  if (parent == nullptr || !parent->HasId) {
    Report.NumberedObject(BlockCount);
    return;
  }
  ObjectId.clear();
  if (AppendListingId(ObjectId, parent->Id)) {
    Report.Warning(iPosition.Line, ":" + std::to_string(iPosition.Column) + ": the id " + Quoted(parent->Id) +
                   " holds white space, a control character or '#'; each is printed as U+FFFD");
  }
  AppendObjectLine(Report.Lines(), ObjectId);
}

void BlockLoader::LoadElement(std::string_view iLocalName, const std::vector<Attribute>& iAttributes) {
  ElementName.Assign(iLocalName.data(), iLocalName.size());
  // The plug-in asks for attributes by plain names, which no prefixed attribute can match.
  ElementAttributes.Clear();
  for (const Attribute& attribute : iAttributes) {
    if (attribute.Prefix.empty()) ElementAttributes.Add(attribute.LocalName, attribute.Value);
  }
  if (!IsGroupName(iLocalName)) {
    Report.UnknownElement(ElementName, ElementAttributes);
    return;
  }
  LoadThroughPlugin(Plugin, ElementName, ElementAttributes, Loader);
}

void LoadThroughPlugin(KELOsmTavex::Plugin& ioPlugin, const KELUnicodeString& iName, StandIn::Attributes& ioAttributes,
                       KELOsmTavexLoader& ioLoader) {
  ioPlugin.ResetValues();
  ioPlugin.ReadElement(nullptr, iName, nullptr, ioAttributes);
  ioPlugin.DefineElement(nullptr, iName, nullptr, ioLoader);
}

}  // namespace TavexGps
