#include <span>
#include <string>
#include <string_view>

#include "commands/Commands.h"
#include "commands/CommandSetup.h"
#include "commands/DocumentParser.h"
#include "commands/ExitStatus.h"
#include "plugin/BlockLoader.h"
#include "report/ReportPage.h"

namespace TavexGps {

namespace {

// Decodes what the plug-in defines for each block into the block's records, and hands every
// finished block to the counts and, while there is room, to the table of objects.
class ReportCollector final : public BlockReceiver {
public:
  ReportCollector(ReportTally& ioTally, ReportObjectRows& ioRows) : Tally(ioTally), Rows(ioRows) {}

  // The page carries any id, escaped as HTML text.
  bool StartBlock(std::string_view iId, bool iNewObject) override {
    EndBlock();
    const std::uint64_t number = Block.Number + 1;
    Block = ReportBlock{};
    Block.Number = number;
    Block.Id.assign(iId);
    Block.NewObject = iNewObject;
    Open = true;
    return true;
  }

  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override {
    for (std::size_t group = 0; group < kGroupCount; ++group) {
      if (iName != KELGroupNames[group]) continue;
      // The decoders take the address of the octets even for an empty sequence.
      static constexpr std::uint8_t kNoOctets[1] = {0};
      const std::uint8_t* octets = iOctets.empty() ? kNoOctets : iOctets.data();
      const auto length = static_cast<std::int32_t>(iOctets.size());
      KELGraphicPropertyValues& record = Block.Records[group];
      record.Clear();
      const HRESULT status = group == static_cast<std::size_t>(KELGroup::Global) ? DecodeGlobal(&record, octets, length)
                                                                                  : DecodeValue(&record, octets, length);
      Block.Has[group] = true;
      Block.Decoded[group] = status == S_OK;
      return;
    }
    SkipUnknownElement();
  }

  void SkipUnknownElement() override { ++Block.UnknownElements; }

  // Also at the end of the document, for a block that a malformed document left open.
  void EndBlock() override {
    if (!Open) return;
    Open = false;
    Tally.Add(Block);
    Rows.Add(Block);
  }

private:
  ReportTally& Tally;
  ReportObjectRows& Rows;
  ReportBlock Block;
  bool Open = false;
};

}  // namespace

int RunReport(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = true, .Plugin = true});
  if (!run.Started()) return kExitUsage;
  const std::array<float, 256> widths = run.Host().ThicknessTable();
  ReportTally tally;
  ReportObjectRows rows(iOptions.Limit, widths);
  ReportCollector collector(tally, rows);
  BlockLoader loader(run.Host().Plugin(), collector, run.Input().Name());
  const std::string error = ParseDocument(run, loader);
  AppendReportPage(run.Output().Pending(), tally, rows,
                   {.DocumentName = run.Input().Name(), .Error = error, .Widths = widths});
  return run.Finish(error);
}

}  // namespace TavexGps
