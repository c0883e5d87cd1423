#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "commands/CommandSetup.h"
#include "commands/Commands.h"
#include "commands/ExitStatus.h"
#include "commands/OrderedLoader.h"
#include "diff/DocumentComparer.h"
#include "diff/DocumentReader.h"
#include "diff/WordsDiff.h"
#include "io/HeldOutput.h"
#include "io/Messages.h"
#include "io/WrittenNumber.h"
#include "xml/XmlDocumentParser.h"

namespace TavexGps {

namespace {

// One comparison of the two documents, each read on a thread of its own and taken an object of
// each in turn, so that what is printed and said does not depend on which thread runs ahead.
class DocumentsCompared {
 public:
  enum class Outcome { Compared, BrokeOff, MustMatchAtTheEnd };

  DocumentsCompared(CommandRun& ioRun, InputFile& ioNew, HeldOutput& ioHeld)
      : Run(ioRun),
        NewFile(ioNew),
        Held(ioHeld),
        InOrder(ioRun.Host().Plugin(), Nothing, ioRun.Input().Name()),
        WordsPlugin(ioRun.Host().NewPlugin()),
        Words(*WordsPlugin) {}

  // Passes over what the plug-in said in a comparison before.
  void PassOver(std::uint64_t iUnknownElements) { InOrder.PassOver(0, iUnknownElements); }

  Outcome Compare(const CommandOptions& iOptions, DocumentComparer::Matching iMatching) {
    DocumentComparer comparer(
        iOptions.Format, iMatching, Held.Pending(), [this] { Held.FlushIfFull(); }, Run.Input().Name(), NewFile.Name());
    if (iOptions.Format == OutputFormat::Csv) {
      AppendWordsDiffHeader(Held.Pending());
      comparer.PrintWordsWith(Words);
    }
    const std::size_t chunkSize = iOptions.ChunkSizeOr(kDiffChunkSize);
    // One job: the two readers take turns.
    std::mutex turn;
    std::mutex* sharedTurn = iOptions.Jobs == 1 ? &turn : nullptr;
    DocumentReader oldReader(Run.Input(), Run.Host().NewPlugin(), chunkSize, sharedTurn);
    DocumentReader newReader(NewFile, Run.Host().NewPlugin(), chunkSize, sharedTurn);
    bool oldOpen = true;
    bool newOpen = true;
    while (oldOpen || newOpen) {
      if (oldOpen) {
        const Step step = TakeObject(oldReader, [&comparer](const DocumentItem& iItem) {
          return comparer.AddOld(iItem.Text, iItem.Numbered, iItem.Blocks, iItem.BlockCount);
        });
        if (step != Step::Taken && step != Step::Ended) return Stop(step, oldReader);
        oldOpen = step == Step::Taken;
      }
      if (newOpen) {
        const Step step = TakeObject(newReader, [&comparer](const DocumentItem& iItem) {
          return comparer.AddNew(iItem.Text, iItem.Numbered, iItem.Blocks, iItem.BlockCount);
        });
        if (step != Step::Taken && step != Step::Ended) return Stop(step, newReader);
        newOpen = step == Step::Taken;
      }
      Run.ShowProgress(comparer.Counts().Objects);
    }
    comparer.Finish();
    Failure = comparer.Refusal();
    if (!Failure.empty()) return Outcome::BrokeOff;
    Tally = comparer.Counts();
    Warnings = comparer.Warnings();
    WarningsNotShown = comparer.WarningsNotShown();
    return Outcome::Compared;
  }

  const std::string& Error() const { return Failure; }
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
    return ioReader.Error().empty() ? Step::Ended : Step::BrokeOff;
  }

  Outcome Stop(Step iStep, const DocumentReader& iReader) {
    if (iStep == Step::Refused) return Outcome::MustMatchAtTheEnd;
    Failure = iReader.Error();
    return Outcome::BrokeOff;
  }

  CommandRun& Run;
  InputFile& NewFile;
  HeldOutput& Held;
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
  std::string Failure;
};

std::string Summary(const DiffCounts& iCounts) {
  return NumberString(iCounts.Differing()) + (iCounts.Differing() == 1 ? " object differs (" : " objects differ (") +
         NumberString(iCounts.Changed) + " changed, " + NumberString(iCounts.Added) + " added, " +
         NumberString(iCounts.Removed) + " removed) of " + NumberString(iCounts.Objects);
}

}  // namespace

int RunDiff(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = true, .Plugin = true});
  if (!run.Started()) return kExitUsage;
  const std::unique_ptr<InputFile> newFile = OpenSecondInput(iOptions.NewPath);
  if (newFile == nullptr) return kExitUsage;
  PrepareParsing();
  // Objects are let go once compared, unless an id comes again later; then the documents are
  // compared once more, every object kept to the end. Nothing is printed before the comparison
  // stands.
  const bool mayRestart = run.Input().PrepareRestart() && newFile->PrepareRestart();
  HeldOutput held;
  auto documents = std::make_unique<DocumentsCompared>(run, *newFile, held);
  auto outcome = documents->Compare(
      iOptions, mayRestart ? DocumentComparer::Matching::AsTheyCome : DocumentComparer::Matching::AtTheEnd);
  if (outcome == DocumentsCompared::Outcome::MustMatchAtTheEnd) {
    if (!run.Input().Restart() || !newFile->Restart())
      return run.Finish("cannot read the documents again from their start");
    held.Clear();
    const std::uint64_t said = documents->UnknownElementsSaid();
    documents = std::make_unique<DocumentsCompared>(run, *newFile, held);
    documents->PassOver(said);
    outcome = documents->Compare(iOptions, DocumentComparer::Matching::AtTheEnd);
  }
  if (outcome == DocumentsCompared::Outcome::BrokeOff) return run.Finish(documents->Error());
  if (!held.PassTo(run.Output())) return run.Finish(held.Failure());
  const int status = run.Finish();
  if (status != kExitSuccess) return status;
  for (std::size_t at = 0; at < documents->Said().size();) {
    const std::size_t end = documents->Said().find('\n', at);
    ReportError(std::string_view(documents->Said()).substr(at, end - at));
    at = end + 1;
  }
  if (const std::uint64_t more = documents->NotSaid(); more > 0) {
    ReportError(NumberString(more) + (more == 1 ? " more warning, not shown" : " more warnings, not shown"));
  }
  if (!iOptions.Quiet) ReportError(Summary(documents->Counts()));
  return iOptions.ExitCode && documents->Counts().Differing() > 0 ? kExitDiffers : kExitSuccess;
}

}  // namespace TavexGps
