#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/BlockLoader.h"
#include "report/ReportTally.h"

namespace TavexGps {

// Takes each block a ReportCollector has finished, in document order.
class ReportBlockSink {
 public:
  virtual ~ReportBlockSink() = default;
  virtual void Take(const ReportBlock& iBlock) = 0;
};

// Decodes what the plug-in defines for each block into the block's records, and hands every
// finished block to a sink. For a job's piece it is also the loader's deferrals: a block whose
// parent has no id is numbered from the piece's start with IdIsNumber set, and an unknown element
// is counted here and its name kept in oUnknownElements, for the writer to have the plug-in say
// what it says of it.
class ReportCollector final : public BlockReceiver, public BlockDeferrals {
 public:
  explicit ReportCollector(ReportBlockSink& ioSink, std::vector<std::string>* oUnknownElements = nullptr)
      : Sink(ioSink), UnknownElements(oUnknownElements) {}

  // The page carries any id, escaped as HTML text.
  bool StartBlock(std::string_view iId, bool iNewObject) override;
  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override;
  void SkipUnknownElement() override { ++Block.UnknownElements; }
  // Also at the end of the document, for a block that a malformed document left open.
  void EndBlock() override;

  void StartNumberedBlock(std::uint64_t iNumber, bool iNewObject) override;
  void StartIdBlock(std::string_view iId, bool iNewObject, XmlPosition) override { StartBlock(iId, iNewObject); }
  void UnknownElement(std::string_view iLocalName, const std::vector<XmlAttribute>& iAttributes) override;

 private:
  ReportBlockSink& Sink;
  std::vector<std::string>* UnknownElements;
  ReportBlock Block;
  bool Open = false;
};

}  // namespace TavexGps
