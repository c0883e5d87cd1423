#include <memory>
#include <string>
#include <vector>

#include "commands/Commands.h"
#include "commands/CommandSetup.h"
#include "commands/DocumentParser.h"
#include "commands/ExitStatus.h"
#include "commands/OrderedLoader.h"
#include "commands/PieceJobs.h"
#include "commands/PieceRecorder.h"
#include "io/LineEnds.h"
#include "jobs/PieceRunner.h"
#include "listing/CsvFields.h"
#include "listing/ObjectPrinter.h"
#include "plugin/PluginHost.h"
#include "words/GroupWords.h"

namespace TavexGps {

namespace {

// One job of a load in pieces: its own plug-in object reads the blocks of each piece, and what
// only the writer may do is left to it.
class PieceLoader final : public PieceWorker {
 public:
  PieceLoader(const PluginHost& iHost, OutputFormat iFormat)
      : Plugin(iHost.NewPlugin()), WordsPlugin(iHost.NewPlugin()), Words(*WordsPlugin), Format(iFormat) {}

  void Work(const InputPiece& iPiece, PieceResult& oResult) override {
    if (oResult.Findings == nullptr) oResult.Findings = std::make_unique<PieceLoad>();
    auto& found = static_cast<PieceLoad&>(*oResult.Findings);
    PieceRecorder recorder(oResult, found, Format, Words);
    LoadPiece(iPiece, *Plugin, recorder, recorder, oResult);
    recorder.Finish();
    found.LineEnds = CountLineEnds(iPiece.Bytes.View());
    found.AfterPrefix = !iPiece.Prefix.empty();
  }

 private:
  std::unique_ptr<KELOsmTavex::Plugin> Plugin;
  std::unique_ptr<KELOsmTavex::Plugin> WordsPlugin;
  GroupWords Words;
  OutputFormat Format;
};

class LoadWriter final : public PieceWriter {
 public:
  LoadWriter(OrderedLoader& ioLoader, BlockReceiver& ioPrinter, CommandRun& ioRun)
      : Replayer(ioLoader, ioPrinter, ioRun.Output()), Run(ioRun) {}

  void Write(const InputPiece&, const PieceResult& iResult) override {
    Replayer.Replay(iResult);
    Run.ShowProgress(Replayer.BlocksDone());
  }

 private:
  PieceReplayer Replayer;
  CommandRun& Run;
};

// Loads the document in pieces on iOptions.Jobs jobs, written through ioLoader and ioPrinter.
// False when it must be loaded as one job after all (see WorkDocumentInPieces).
bool LoadInPieces(const CommandOptions& iOptions, CommandRun& ioRun, OrderedLoader& ioLoader,
                  BlockReceiver& ioPrinter) {
  LoadWriter writer(ioLoader, ioPrinter, ioRun);
  return WorkDocumentInPieces(
      iOptions, kLoadChunkSize, ioRun,
      [&] { return std::make_unique<PieceLoader>(ioRun.Host(), iOptions.Format); }, writer);
}

}  // namespace

int RunLoad(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = true, .Plugin = true});
  if (!run.Started()) return kExitUsage;
  const std::unique_ptr<KELOsmTavex::Plugin> wordsPlugin = run.Host().NewPlugin();
  GroupWords words(*wordsPlugin);
  // The table's header comes first, also before a load that starts again after jobs: that one
  // passes over what was written.
  const auto startTable = [&] {
    if (iOptions.Format == OutputFormat::Csv) AppendTableHeader(run.Output().Pending(), iOptions.ByteOrderMark);
  };
  startTable();
  // What the jobs put on standard error, which a load as one job after them passes over.
  std::uint64_t warnings = 0;
  std::uint64_t unknownElements = 0;
  if (iOptions.Jobs > 1 && run.Input().PrepareRestart()) {
    {
      const std::unique_ptr<BlockReceiver> printer = MakeObjectPrinter(iOptions.Format, run.Output(), words);
      OrderedLoader loader(run.Host().Plugin(), *printer, run.Input().Name());
      if (LoadInPieces(iOptions, run, loader, *printer)) return run.Finish(run.InputError({}));
      warnings = loader.WarningsGiven();
      unknownElements = loader.UnknownElementsGiven();
    }
    if (const std::string error = run.Restart(); !error.empty()) return run.Finish(error);
    startTable();
  }
  const std::unique_ptr<BlockReceiver> printer = MakeObjectPrinter(iOptions.Format, run.Output(), words);
  OrderedLoader loader(run.Host().Plugin(), *printer, run.Input().Name());
  loader.PassOver(warnings, unknownElements);
  return run.Finish(ParseDocument(run, loader.Loader()));
}

}  // namespace TavexGps
