/*
 * Builds one ReportBlock at a time from the loader's calls and gives it to the sink once it ends.
 * StartBlock first ends a block still open, and the properties and unknown elements that follow go
 * into the new one.
 */
#include "commands/ReportCollector.h"

#include "listing/GroupDecoding.h"

namespace TavexGps {

bool ReportCollector::StartBlock(std::string_view iId, bool iNewObject) {
  EndBlock();
  // Read before the reset below, so that the count runs on from block to block.
  const std::uint64_t number = Block.Number + 1;
  Block = ReportBlock{};
  Block.Number = number;
  Block.Id.assign(iId);
  Block.NewObject = iNewObject;
  Open = true;
  return true;
}

void ReportCollector::DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) {
  if (const std::optional<KELGroup> found = KELFindGroup(iName)) {
    const auto group = static_cast<std::size_t>(*found);
    const HRESULT status = DecodeGroupOctets(group, iOctets, Block.Records[group]);
    // Has without Decoded marks a group whose octets failed to decode.
    Block.Has[group] = true;
    Block.Decoded[group] = status == S_OK;
    return;
  }
  SkipUnknownElement();
}

void ReportCollector::EndBlock() {
  if (!Open) return;
  Open = false;
  Sink.Take(Block);
}

void ReportCollector::StartNumberedBlock(std::uint64_t, bool iNewObject) {
  StartBlock({}, iNewObject);
  // Set after StartBlock, which resets the whole block.
  Block.IdIsNumber = true;
}

void ReportCollector::UnknownElement(std::string_view iLocalName, const std::vector<XmlAttribute>&) {
  // The plug-in defines nothing for an element it does not know.
  SkipUnknownElement();
  UnknownElements->emplace_back(iLocalName);
}

}  // namespace TavexGps
