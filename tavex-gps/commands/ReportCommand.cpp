#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/CommandSetup.h"
#include "commands/Commands.h"
#include "commands/DocumentParser.h"
#include "commands/ExitStatus.h"
#include "commands/OrderedLoader.h"
#include "commands/PieceJobs.h"
#include "commands/ReportCollector.h"
#include "io/WrittenNumber.h"
#include "jobs/PieceRunner.h"
#include "report/ReportPage.h"

namespace TavexGps {

namespace {

// The whole document's blocks, read by one job: each counted, and shown while there is room.
class WholeDocument final : public ReportBlockSink {
 public:
  WholeDocument(ReportTally& ioTally, ReportObjectRows& ioRows) : Tally(ioTally), Rows(ioRows) {}
  void Take(const ReportBlock& iBlock) override {
    Tally.Add(iBlock);
    Rows.Add(iBlock);
  }

 private:
  ReportTally& Tally;
  ReportObjectRows& Rows;
};

// Whether the table of objects has all its rows, which the writer says once it has: from then on
// the jobs keep no blocks for it.
using TableFull = std::atomic<bool>;

// What a job makes of a piece: its tally, its first blocks, as many as the table may show, which
// only the writer can number, and the elements the plug-in does not know, which only the
// writer's plug-in may say so of.
struct PieceReport final : public PieceFindings, public ReportBlockSink {
  PieceReport(std::uint64_t iLimit, const TableFull& iFull) : Limit(iLimit), Full(iFull) {}
  void Take(const ReportBlock& iBlock) override {
    Tally.Add(iBlock);
    if (Shown.size() < Limit && !Full.load(std::memory_order_relaxed)) Shown.push_back(iBlock);
  }

  std::uint64_t Limit;
  const TableFull& Full;
  ReportTally Tally{ReportTally::kEveryColour};
  std::vector<ReportBlock> Shown;
  std::vector<std::string> UnknownElements;
};

class PieceReporter final : public PieceWorker {
 public:
  PieceReporter(std::unique_ptr<KELOsmTavex::Plugin> iPlugin, std::uint64_t iLimit, const TableFull& iFull)
      : Plugin(std::move(iPlugin)), Limit(iLimit), Full(iFull) {}

  void Work(const InputPiece& iPiece, PieceResult& oResult) override {
    if (oResult.Findings == nullptr) oResult.Findings = std::make_unique<PieceReport>(Limit, Full);
    auto& report = static_cast<PieceReport&>(*oResult.Findings);
    report.Tally = ReportTally(ReportTally::kEveryColour);
    report.Shown.clear();
    report.UnknownElements.clear();
    ReportCollector collector(report, &report.UnknownElements);
    LoadPiece(iPiece, *Plugin, collector, collector, oResult);
  }

 private:
  std::unique_ptr<KELOsmTavex::Plugin> Plugin;
  std::uint64_t Limit;
  const TableFull& Full;
};

// Merges the pieces' tallies in document order and numbers their blocks on from the pieces before.
class ReportWriter final : public PieceWriter {
 public:
  ReportWriter(CommandRun& ioRun, OrderedLoader& ioLoader, ReportTally& ioTally, ReportObjectRows& ioRows,
               TableFull& oFull)
      : Run(ioRun), Loader(ioLoader), Tally(ioTally), Rows(ioRows), Full(oFull) {}

  void Write(const InputPiece&, const PieceResult& iResult) override {
    const auto& report = static_cast<const PieceReport&>(*iResult.Findings);
    for (const std::string& name : report.UnknownElements) Loader.UnknownElement(name, {});
    Tally.Merge(report.Tally);
    for (const ReportBlock& shown : report.Shown) {
      if (Rows.Shown() == Rows.Limit()) break;
      ReportBlock block = shown;
      block.Number += Blocks;
      if (block.IdIsNumber) block.Id = NumberString(block.Number);
      Rows.Add(block);
    }
    if (Rows.Shown() == Rows.Limit()) Full.store(true, std::memory_order_relaxed);
    Blocks += iResult.Objects;
    Run.ShowProgress(Blocks);
  }

 private:
  CommandRun& Run;
  OrderedLoader& Loader;
  ReportTally& Tally;
  ReportObjectRows& Rows;
  TableFull& Full;
  std::uint64_t Blocks = 0;
};

// Tallies the document in pieces on iOptions.Jobs jobs. False when it must be read as one job
// after all, as load is.
bool ReportInPieces(const CommandOptions& iOptions, CommandRun& ioRun, OrderedLoader& ioLoader, ReportTally& ioTally,
                    ReportObjectRows& ioRows) {
  TableFull full{iOptions.Limit == 0};
  ReportWriter writer(ioRun, ioLoader, ioTally, ioRows, full);
  return WorkDocumentInPieces(
      iOptions, kReportChunkSize, ioRun,
      [&] { return std::make_unique<PieceReporter>(ioRun.Host().NewPlugin(), iOptions.Limit, full); }, writer);
}

}  // namespace

int RunReport(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = true, .Plugin = true});
  if (!run.Started()) return run.StartStatus();
  const std::array<float, 256> widths = run.Host().ThicknessTable();
  const auto finish = [&](const ReportTally& iTally, const ReportObjectRows& iRows, const InputFault& iFault) {
    const std::string error = iFault.Text.empty() ? std::string() : iFault.Message();
    AppendReportPage(run.Output().Pending(), iTally, iRows,
                     {.DocumentName = run.Input().Name(), .Error = error, .Widths = widths});
    return run.Finish(error);
  };
  // The plug-in's messages that the jobs had it give, which a report as one job after them passes over.
  std::uint64_t unknownElements = 0;
  if (iOptions.Jobs > 1 && run.Input().PrepareRestart()) {
    NothingReceived nothing;
    OrderedLoader loader(run.Host().Plugin(), nothing, run.Input().Name());
    ReportTally tally;
    ReportObjectRows rows(iOptions.Limit, widths);
    if (ReportInPieces(iOptions, run, loader, tally, rows)) return finish(tally, rows, run.InputError({}));
    unknownElements = loader.UnknownElementsGiven();
    if (const std::string error = run.Restart(); !error.empty()) return run.Finish(error);
  }
  ReportTally tally;
  ReportObjectRows rows(iOptions.Limit, widths);
  WholeDocument whole(tally, rows);
  ReportCollector collector(whole);
  OrderedLoader loader(run.Host().Plugin(), collector, run.Input().Name());
  loader.PassOver(0, unknownElements);
  return finish(tally, rows, ParseDocument(run, loader.Loader()));
}

}  // namespace TavexGps
