#include "commands/ApplyEdits.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/BlockEdits.h"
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
#include "xml/XmlDocumentParser.h"

namespace TavexGps {

namespace {

// One job of an apply in pieces: finds where the blocks of the listed objects go in each piece,
// and saves them with its own plug-in object.
class PieceLocator final : public PieceWorker {
 public:
  // iSaveBlocks: for a listing, whose groups replace the blocks', unlike a table's rows.
  PieceLocator(const ListedObjects& iListed, std::unique_ptr<KELOsmTavex::Plugin> iPlugin, bool iSaveBlocks)
      : Listed(iListed), SaveBlocks(iSaveBlocks) {
    Saver.Listed = &iListed;
    Saver.Plugin = std::move(iPlugin);
  }

  void Work(const InputPiece& iPiece, PieceResult& oResult) override {
    SilenceParserMessagesOnThisThread();
    if (oResult.Findings == nullptr) oResult.Findings = std::make_unique<PieceEdits>();
    EditRecorder recorder(static_cast<PieceEdits&>(*oResult.Findings), Saver, iPiece.Prefix.size(),
                          iPiece.Bytes.View().size());
    if (!SaveBlocks) recorder.LeaveBlocksUnsaved();
    PieceBytes input(iPiece);
    DocumentEditor editor(input, Listed, recorder, iPiece.GuessedEndDepth);
    oResult.Failed = !editor.Edit().Text.empty();
    oResult.Objects = editor.Blocks();
  }

 private:
  const ListedObjects& Listed;
  bool SaveBlocks;
  JobSaver Saver;
};

// Copies the pieces in document order with their edits.
class EditedPieceWriter final : public PieceWriter {
 public:
  EditedPieceWriter(CommandRun& ioRun, DocumentEdits& ioWriter) : Run(ioRun), Writer(ioWriter) {}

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
  DocumentEdits& Writer;
  std::uint64_t Base = 0;
  std::uint64_t Blocks = 0;
};

// Writes the document in pieces located on iOptions.Jobs jobs. False when it must be written
// as one job after all, as load is, the output so far standing.
bool EditInPieces(const CommandOptions& iOptions, CommandRun& ioRun, const ApplyEdits& iEdits,
                  std::uint64_t& oBlocksChanged) {
  ListedObjects& listed = iEdits.Listed;
  EditedDocumentWriter writer(ioRun.Output(), listed);
  // What becomes of a block the writer decides, from what the jobs found it defines.
  BlockEdits blocks(writer, iEdits, ioRun.Host().Plugin());
  EditedPieceWriter pieces(ioRun, blocks);
  const auto makeLocator = [&] {
    return std::make_unique<PieceLocator>(listed, ioRun.Host().NewPlugin(), iEdits.Rows == nullptr);
  };
  if (!WorkDocumentInPieces(iOptions, kApplyChunkSize, ioRun, makeLocator, pieces)) return false;
  writer.Finish();
  oBlocksChanged = blocks.BlocksChanged();
  return true;
}

}  // namespace

InputFault WriteEdited(const CommandOptions& iOptions, CommandRun& ioRun, const ApplyEdits& iEdits,
                       std::uint64_t& oBlocksChanged) {
  if (iOptions.Jobs > 1 && ioRun.Input().PrepareRestart()) {
    if (EditInPieces(iOptions, ioRun, iEdits, oBlocksChanged)) return ioRun.InputError({});
    if (std::string error = ioRun.Restart(); !error.empty()) return TextFault(error);
    // What the jobs refused the one job refuses again.
    if (iEdits.Refusals != nullptr) iEdits.Refusals->clear();
  }
  std::optional<BlockEdits> blocks;
  InputFault error = EditDocument(ioRun, iEdits.Listed, [&](DocumentEdits& ioWriter) -> DocumentEdits& {
    return blocks.emplace(ioWriter, iEdits, ioRun.Host().Plugin());
  });
  oBlocksChanged = blocks ? blocks->BlocksChanged() : 0;
  return error;
}

bool BeginReplacement(const CommandOptions& iOptions, FileReplacement& oReplacement) {
  const std::string outputPath = iOptions.InPlace ? iOptions.InputPath : iOptions.OutputPath;
  std::string error;
  if (outputPath.empty() || oReplacement.Begin(outputPath, error)) return true;
  ReportError(error);
  return false;
}

AppliedDocument WriteAppliedDocument(const CommandOptions& iOptions, CommandRun& ioRun, const ApplyEdits& iEdits,
                                     FileReplacement* ioReplacement) {
  if (ioReplacement != nullptr) {
    ioRun.Output().WriteTo(ioReplacement->Descriptor());
  } else if (iEdits.Refusals != nullptr) {
    // A refusal may come with the last block.
    ioRun.Output().HoldBackUntil([] { return false; });
  } else if (iEdits.AllOrNothing) {
    ioRun.Output().HoldBackUntil([&iEdits] { return iEdits.Listed.Missing().empty(); });
  }
  AppliedDocument applied;
  applied.Error = WriteEdited(iOptions, ioRun, iEdits, applied.BlocksChanged);
  applied.Missing = iEdits.Listed.Missing();
  if (iEdits.Refusals != nullptr) {
    std::stable_sort(iEdits.Refusals->begin(), iEdits.Refusals->end(),
                     [](const InputFault& iLeft, const InputFault& iRight) { return iLeft.Line < iRight.Line; });
    for (const InputFault& refusal : *iEdits.Refusals) applied.Refused.push_back(iEdits.Refused(refusal));
  }
  // A run that fails of itself writes what it has, as without holding back.
  if (applied.Error.Text.empty() && (!applied.Refused.empty() || (iEdits.AllOrNothing && !applied.Missing.empty()))) {
    ioRun.Output().DropHeld();
  } else {
    ioRun.Output().PassOnHeld();
  }
  if (!ioRun.Output().Flush() && applied.Error.Text.empty()) applied.Error.Text = ioRun.Output().Failure();
  if (applied.Succeeded() && iEdits.SaysChanged) {
    const std::uint64_t changed = applied.BlocksChanged;
    applied.Changed = NumberString(changed) + (changed == 1 ? " object changed" : " objects changed");
  }
  if (applied.Succeeded() && ioReplacement != nullptr) ioReplacement->Commit(applied.Error.Text);
  return applied;
}

int FinishApplied(CommandRun& ioRun, const AppliedDocument& iApplied,
                  const std::function<std::string(const ListedObjects::ObjectLine&)>& iNotFound) {
  const int status = ioRun.Finish(iApplied.Error);
  if (status != kExitSuccess) return status;
  for (const std::string& refused : iApplied.Refused) ReportError(refused);
  for (const ListedObjects::ObjectLine& object : iApplied.Missing) ReportError(iNotFound(object));
  if (!iApplied.Refused.empty() || !iApplied.Missing.empty()) return kExitBadInput;
  if (!iApplied.Changed.empty()) ReportError(iApplied.Changed);
  return kExitSuccess;
}

}  // namespace TavexGps
