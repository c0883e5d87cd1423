#include <memory>
#include <string>

#include "commands/CommandSetup.h"
#include "commands/Commands.h"
#include "commands/DocumentSaver.h"
#include "commands/ExitStatus.h"
#include "commands/PieceJobs.h"

namespace TavexGps {

namespace {

// One job of a save in pieces: its own plug-in object saves the objects of each piece.
class PieceSaver final : public PieceWorker {
 public:
  explicit PieceSaver(std::unique_ptr<KELOsmTavex::Plugin> iPlugin) : Plugin(std::move(iPlugin)) {}

  void Work(const InputPiece& iPiece, PieceResult& oResult) override {
    MemorySource source(iPiece.Bytes.View());
    ListingReader reader(source);
    DocumentSaver writer(*Plugin, oResult.Text, DocumentSaver::Part::ObjectsOnly, nullptr);
    ListingItem item;
    while (reader.Next(item)) {
      if (writer.Add(item)) ++oResult.Objects;
    }
    oResult.Failed = reader.Failed();
    writer.Finish();
  }

 private:
  std::unique_ptr<KELOsmTavex::Plugin> Plugin;
};

// Saves the listing in pieces; false when it must be saved as one job after all.
bool SaveInPieces(const CommandOptions& iOptions, CommandRun& ioRun) {
  DocumentSaver document(ioRun.Host().Plugin(), ioRun.Output().Pending(), DocumentSaver::Part::Whole, nullptr);
  document.Flush();
  const auto makeSaver = [&ioRun] { return std::make_unique<PieceSaver>(ioRun.Host().NewPlugin()); };
  if (!WorkListingInPieces(iOptions, kSaveChunkSize, ioRun, makeSaver)) return false;
  document.Finish();
  return true;
}

}  // namespace

int RunSave(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = true, .Plugin = true});
  if (!run.Started()) return run.StartStatus();
  run.Input().ReadAsText();
  if (iOptions.Jobs > 1 && run.Input().PrepareRestart()) {
    if (SaveInPieces(iOptions, run)) return run.Finish(run.InputError({}));
    if (const std::string error = run.Restart(); !error.empty()) return run.Finish(error);
  }
  DocumentSaver writer(run.Host().Plugin(), run.Output().Pending(), DocumentSaver::Part::Whole, &run.Output());
  ListingReader reader(run.Input());
  ListingItem item;
  std::uint64_t objects = 0;
  while (reader.Next(item)) {
    if (writer.Add(item)) ++objects;
    run.ShowProgress(objects);
  }
  const std::string error = run.ListingError(reader);
  if (error.empty()) {
    writer.Finish();
  } else {
    // The object in progress is dropped and the document left open: a failed save must not pass
    // for a complete one.
    writer.Flush();
  }
  return run.Finish(error);
}

}  // namespace TavexGps
