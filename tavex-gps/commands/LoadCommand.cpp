#include <memory>
#include <string>
#include <vector>

#include "commands/CommandSetup.h"
#include "commands/Commands.h"
#include "commands/DocumentParser.h"
#include "commands/ExitStatus.h"
#include "commands/JobWords.h"
#include "commands/OrderedLoader.h"
#include "commands/PieceJobs.h"
#include "commands/PieceLoad.h"
#include "commands/WorkbookOutput.h"
#include "jobs/PieceRunner.h"
#include "listing/CsvWriter.h"
#include "listing/ObjectPrinter.h"
#include "listing/TableForm.h"
#include "plugin/PluginHost.h"
#include "words/GroupWords.h"

namespace TavexGps {

namespace {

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
      [&] {
        auto words = std::make_shared<JobWords>(ioRun.Host());
        return std::make_unique<PieceLoader>(ioRun.Host().NewPlugin(),
                                             [format = iOptions.Format, words](std::string& oText) {
                                               return MakeObjectPrinter(format, oText, words->Words);
                                             });
      },
      writer);
}

}  // namespace

int RunLoad(const CommandOptions& iOptions) {
  if (!WorkbookOutput::MayStart(iOptions)) return kExitUsage;
  CommandRun run(iOptions, {.Input = true, .Plugin = true});
  if (!run.Started()) return run.StartStatus();
  WorkbookOutput workbook(iOptions, run, "properties");
  return workbook.Finish(WriteLoaded(iOptions, run));
}

InputFault WriteLoaded(const CommandOptions& iOptions, CommandRun& ioRun) {
  JobWords words(ioRun.Host());
  // The table's header comes first, also before a load that starts again after jobs: that one
  // passes over what was written.
  const auto startTable = [&] {
    if (iOptions.Format == OutputFormat::Csv) AppendTableHeader(ioRun.Output().Pending(), iOptions.ByteOrderMark);
    if (iOptions.Format == OutputFormat::Xlsx) AppendFormRow(ioRun.Output().Pending(), kCellsForm, kTableColumnNames);
  };
  startTable();
  // What the jobs put on standard error, which a load as one job after them passes over.
  std::uint64_t warnings = 0;
  std::uint64_t unknownElements = 0;
  if (iOptions.Jobs > 1 && ioRun.Input().PrepareRestart()) {
    {
      const std::unique_ptr<BlockReceiver> printer = MakeObjectPrinter(iOptions.Format, ioRun.Output(), words.Words);
      OrderedLoader loader(ioRun.Host().Plugin(), *printer, ioRun.Input().Name());
      if (LoadInPieces(iOptions, ioRun, loader, *printer)) return ioRun.InputError({});
      warnings = loader.WarningsGiven();
      unknownElements = loader.UnknownElementsGiven();
    }
    if (std::string error = ioRun.Restart(); !error.empty()) return TextFault(error);
    startTable();
  }
  const std::unique_ptr<BlockReceiver> printer = MakeObjectPrinter(iOptions.Format, ioRun.Output(), words.Words);
  OrderedLoader loader(ioRun.Host().Plugin(), *printer, ioRun.Input().Name());
  loader.PassOver(warnings, unknownElements);
  return ParseDocument(ioRun, loader.Loader());
}

}  // namespace TavexGps
