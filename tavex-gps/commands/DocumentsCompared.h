#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "commands/CommandSetup.h"
#include "commands/DiffPieces.h"
#include "commands/OrderedLoader.h"
#include "diff/DocumentComparer.h"
#include "diff/DocumentReader.h"
#include "diff/WordsDiff.h"
#include "io/HeldOutput.h"
#include "io/InputFault.h"
#include "plugin/BlockLoader.h"
#include "words/GroupWords.h"

namespace TavexGps {

// Why two documents could not be compared, as values: the fault, and the document it is of.
struct ComparisonFault {
  enum class Of { Old, New };
  Of Document = Of::Old;
  // Without text when the documents were compared.
  InputFault Fault;
};

// What the messages call the two documents: by default, as the inputs' names.
struct ComparedNames {
  std::string Old;
  std::string New;
};

// One comparison of the two documents, each read on a thread of its own, or in pieces on jobs of
// its own, and taken an object of each in turn, so that what is printed and said does not depend
// on which thread runs ahead.
class DocumentsCompared {
 public:
  enum class Outcome { Compared, BrokeOff, MustMatchAtTheEnd, MustReadWhole };

  DocumentsCompared(CommandRun& ioRun, InputFile& ioNew, HeldOutput& ioHeld, ComparedNames iNames)
      : Run(ioRun),
        NewFile(ioNew),
        Held(ioHeld),
        Names(std::move(iNames)),
        InOrder(ioRun.Host().Plugin(), Nothing, ioRun.Input().Name()),
        WordsPlugin(ioRun.Host().NewPlugin()),
        Words(*WordsPlugin) {}

  // Passes over what the plug-in said in a comparison before.
  void PassOver(std::uint64_t iUnknownElements) { InOrder.PassOver(0, iUnknownElements); }

  // On iJobs jobs: OLD takes the larger half of them, NEW the other; a document of one job is read
  // whole, and with one job in all the two readers take turns.
  Outcome Compare(const CommandOptions& iOptions, DocumentComparer::Matching iMatching, unsigned iJobs) {
    DocumentComparer comparer(
        iOptions.Format, iMatching, Held.Pending(), [this] { Held.FlushIfFull(); }, Names.Old, Names.New);
    if (iOptions.Format == OutputFormat::Csv || iOptions.Format == OutputFormat::Xlsx) {
      const TableForm& form = iOptions.Format == OutputFormat::Csv ? kCsvForm : kCellsForm;
      AppendWordsDiffHeader(Held.Pending(), form, iOptions.Format == OutputFormat::Csv && iOptions.ByteOrderMark);
      comparer.PrintWordsWith(Words, form);
    }
    const std::size_t chunkSize = iOptions.ChunkSizeOr(kDiffChunkSize);
    // One job: the two readers take turns.
    std::mutex turn;
    std::mutex* sharedTurn = iJobs == 1 ? &turn : nullptr;
    DocumentReader oldReader(Blocks(Run.Input(), (iJobs + 1) / 2, chunkSize), sharedTurn);
    DocumentReader newReader(Blocks(NewFile, iJobs / 2, chunkSize), sharedTurn);
    bool oldOpen = true;
    bool newOpen = true;
    while (oldOpen || newOpen) {
      if (oldOpen) {
        const Step step = TakeObject(oldReader, [&comparer](const DocumentItem& iItem) {
          return comparer.AddOld(iItem.Text, iItem.Numbered, iItem.Blocks, iItem.BlockCount);
        });
        if (step != Step::Taken && step != Step::Ended) return Stop(step, oldReader, ComparisonFault::Of::Old);
        oldOpen = step == Step::Taken;
      }
      if (newOpen) {
        const Step step = TakeObject(newReader, [&comparer](const DocumentItem& iItem) {
          return comparer.AddNew(iItem.Text, iItem.Numbered, iItem.Blocks, iItem.BlockCount);
        });
        if (step != Step::Taken && step != Step::Ended) return Stop(step, newReader, ComparisonFault::Of::New);
        newOpen = step == Step::Taken;
      }
      Run.ShowProgress(comparer.Counts().Objects);
    }
    comparer.Finish();
    if (!comparer.Refusal().empty()) {
      // NEW's blocks without an id are what the listing cannot carry.
      Failure = {.Document = ComparisonFault::Of::New, .Fault = TextFault(comparer.Refusal())};
      return Outcome::BrokeOff;
    }
    Tally = comparer.Counts();
    Warnings = comparer.Warnings();
    WarningsNotShown = comparer.WarningsNotShown();
    return Outcome::Compared;
  }

  const ComparisonFault& Error() const { return Failure; }
  const DiffCounts& Counts() const { return Tally; }
  const std::string& Said() const { return Warnings; }
  std::uint64_t NotSaid() const { return WarningsNotShown; }
  std::uint64_t UnknownElementsSaid() const { return InOrder.UnknownElementsGiven(); }

 private:
  enum class Step { Taken, Ended, BrokeOff, Refused };

  // Takes the reader's next object, having the plug-in say what it says of the elements before it.
  template <typename Add>
  Step TakeObject(DocumentReader& ioReader, const Add& iAdd) {
    DocumentItem item;
    while (ioReader.Next(item)) {
      if (item.Type == DocumentItem::Kind::UnknownElement) {
        InOrder.UnknownElement(item.Text, {});
        continue;
      }
      return iAdd(item) ? Step::Taken : Step::Refused;
    }
    const DocumentEnd& end = ioReader.End();
    return end.Error.Text.empty() && !end.MustReadWhole ? Step::Ended : Step::BrokeOff;
  }

  Outcome Stop(Step iStep, const DocumentReader& iReader, ComparisonFault::Of iDocument) {
    if (iStep == Step::Refused) return Outcome::MustMatchAtTheEnd;
    if (iReader.End().MustReadWhole) return Outcome::MustReadWhole;
    Failure = {.Document = iDocument, .Fault = iReader.End().Error};
    return Outcome::BrokeOff;
  }

  std::unique_ptr<BlockSource> Blocks(InputFile& ioInput, unsigned iJobs, std::size_t iChunkSize) const {
    if (iJobs > 1) return std::make_unique<DocumentInPieces>(ioInput, Run.Host(), iJobs, iChunkSize);
    return std::make_unique<WholeDocument>(ioInput, Run.Host().NewPlugin(), iChunkSize);
  }

  CommandRun& Run;
  InputFile& NewFile;
  HeldOutput& Held;
  ComparedNames Names;
  NothingReceived Nothing;
  // Through which the plug-in says, in order, what the readers found it would say of elements
  // it does not know.
  OrderedLoader InOrder;
  // Of the comparing thread, for diff in words.
  std::unique_ptr<KELOsmTavex::Plugin> WordsPlugin;
  GroupWords Words;
  DiffCounts Tally;
  std::string Warnings;
  std::uint64_t WarningsNotShown = 0;
  ComparisonFault Failure;
};

// Compares the run's document, the old one, with ioNew and prints the differences into ioHeld, on
// iOptions.Jobs jobs where both documents can be read again. Objects are let go once compared,
// unless an id comes again later; then the documents are compared once more, every object kept
// to the end. Where the pieces of a document cannot carry it, they are compared once more as one
// job. Returns the comparison that stands, or null with oFault saying why the documents could not
// be compared. iNames, where given, are what the messages call the documents.
std::unique_ptr<DocumentsCompared> CompareDocuments(const CommandOptions& iOptions, CommandRun& ioRun, InputFile& ioNew,
                                                    HeldOutput& ioHeld, ComparisonFault& oFault,
                                                    const ComparedNames* iNames = nullptr);

}  // namespace TavexGps
