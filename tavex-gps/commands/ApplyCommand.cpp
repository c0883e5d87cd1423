#include <memory>
#include <string>
#include <vector>

#include "commands/CommandSetup.h"
#include "commands/Commands.h"
#include "commands/DocumentEditor.h"
#include "commands/EditRecorder.h"
#include "commands/EditedDocumentWriter.h"
#include "commands/ExitStatus.h"
#include "commands/PieceJobs.h"
#include "io/FileReplacement.h"
#include "io/Messages.h"
#include "io/WrittenNumber.h"
#include "jobs/PieceRunner.h"
#include "listing/ListedObjects.h"
#include "listing/ListingReader.h"
#include "xml/XmlDocumentParser.h"

namespace TavexGps {

namespace {

// One job of an apply in pieces: finds where the blocks of the listed objects go in each piece,
// and saves them with its own plug-in object.
class PieceLocator final : public PieceWorker {
 public:
  PieceLocator(const ListedObjects& iListed, std::unique_ptr<KELOsmTavex::Plugin> iPlugin) : Listed(iListed) {
    Saver.Plugin = std::move(iPlugin);
  }

  void Work(const InputPiece& iPiece, PieceResult& oResult) override {
    SilenceParserMessagesOnThisThread();
    if (oResult.Findings == nullptr) oResult.Findings = std::make_unique<PieceEdits>();
    EditRecorder recorder(static_cast<PieceEdits&>(*oResult.Findings), Saver, iPiece.Prefix.size(),
                          iPiece.Bytes.View().size());
    PieceBytes input(iPiece);
    DocumentEditor editor(input, Listed, recorder);
    oResult.Failed = !editor.Edit().empty();
    oResult.Objects = editor.Blocks();
  }

 private:
  const ListedObjects& Listed;
  JobSaver Saver;
};

// Copies the pieces in document order with their edits.
class EditedPieceWriter final : public PieceWriter {
 public:
  EditedPieceWriter(CommandRun& ioRun, EditedDocumentWriter& ioWriter) : Run(ioRun), Writer(ioWriter) {}

  void Write(const InputPiece& iPiece, const PieceResult& iResult) override {
    const std::string_view bytes = iPiece.Bytes.View();
    Writer.Bytes(bytes, Base);
    ReplayEdits(static_cast<const PieceEdits&>(*iResult.Findings), Base, Blocks, Writer);
    Base += bytes.size();
    Writer.CopyTo(Base);
    Blocks += iResult.Objects;
    Run.ShowProgress(Blocks);
  }

 private:
  CommandRun& Run;
  EditedDocumentWriter& Writer;
  std::uint64_t Base = 0;
  std::uint64_t Blocks = 0;
};

// Writes the document in pieces located on iOptions.Jobs jobs. False when it must be written
// as one job after all, as load is, the output so far standing.
bool EditInPieces(const CommandOptions& iOptions, CommandRun& ioRun, ListedObjects& ioListed) {
  EditedDocumentWriter writer(ioRun.Output(), ioListed);
  EditedPieceWriter pieces(ioRun, writer);
  const auto makeLocator = [&] { return std::make_unique<PieceLocator>(ioListed, ioRun.Host().NewPlugin()); };
  if (!WorkDocumentInPieces(iOptions, kApplyChunkSize, ioRun, makeLocator, pieces)) return false;
  writer.Finish();
  return true;
}

// The document written with its edits: in pieces on several jobs when it can be, else as one job.
std::string WriteEdited(const CommandOptions& iOptions, CommandRun& ioRun, ListedObjects& ioListed) {
  if (iOptions.Jobs > 1 && ioRun.Input().PrepareRestart()) {
    if (EditInPieces(iOptions, ioRun, ioListed)) return ioRun.InputError({});
    if (std::string error = ioRun.Restart(); !error.empty()) return error;
  }
  return EditDocument(ioRun, ioListed);
}

}  // namespace

int RunApply(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = true, .Plugin = true});
  if (!run.Started()) return kExitUsage;
  const std::unique_ptr<InputFile> listingFile = OpenSecondInput(iOptions.ListingPath);
  if (listingFile == nullptr) return kExitUsage;
  std::string error;
  // The whole listing is read, and any mistake in it reported, before a byte of the document is written.
  ListedObjects listed(run.Host().Plugin());
  ListingReader reader(*listingFile);
  if (!listed.Read(reader)) return run.Finish(ListingErrorText(*listingFile, reader));
  if (!listingFile->ReadError().empty()) return run.Finish(listingFile->ReadError());

  // A document written to a file replaces the file only once it is whole and without error.
  const std::string outputPath = iOptions.InPlace ? iOptions.InputPath : iOptions.OutputPath;
  FileReplacement replacement;
  if (!outputPath.empty()) {
    if (!replacement.Begin(outputPath, error)) return run.Finish(error);
    run.Output().WriteTo(replacement.Descriptor());
  }
  error = WriteEdited(iOptions, run, listed);
  if (!error.empty()) return run.Finish(error);
  const int status = run.Finish();
  if (status != kExitSuccess) return status;
  const std::vector<ListedObjects::ObjectLine> missing = listed.Missing();
  for (const ListedObjects::ObjectLine& object : missing) {
    ReportError(listingFile->Name() + ":" + NumberString(object.Line) + ": object " + std::string(object.Id) +
                " is not in " + run.Input().Name());
  }
  if (!missing.empty()) return kExitBadInput;
  if (!outputPath.empty() && !replacement.Commit(error)) {
    ReportError(error);
    return kExitBadInput;
  }
  return kExitSuccess;
}

}  // namespace TavexGps
