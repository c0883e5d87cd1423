/*
 * Compares two documents, and starts over with other settings when a comparison cannot be
 * completed as it was set up. Each round has a DocumentsCompared of its own, whose outcome picks
 * the setting to change, and both inputs go back to their start in between.
 */
#include "commands/DocumentsCompared.h"

#include "xml/XmlDocumentParser.h"

namespace TavexGps {

std::unique_ptr<DocumentsCompared> CompareDocuments(const CommandOptions& iOptions, CommandRun& ioRun, InputFile& ioNew,
                                                    HeldOutput& ioHeld, ComparisonFault& oFault,
                                                    const ComparedNames* iNames) {
  const ComparedNames names = iNames != nullptr ? *iNames : ComparedNames{ioRun.Input().Name(), ioNew.Name()};
  PrepareParsing();
  const bool mayRestart = ioRun.Input().PrepareRestart() && ioNew.PrepareRestart();
  // Jobs need a restart as one job where a document's pieces cannot carry it.
  unsigned jobs = mayRestart ? iOptions.Jobs : 1;
  // Objects matched as they come may call for a second round, which needs a restart; without one,
  // matching waits for the end from the first.
  auto matching = mayRestart ? DocumentComparer::Matching::AsTheyCome : DocumentComparer::Matching::AtTheEnd;
  auto documents = std::make_unique<DocumentsCompared>(ioRun, ioNew, ioHeld, names);
  auto outcome = documents->Compare(iOptions, matching, jobs);
  // What the plug-in said in the comparisons before, which the next passes over.
  std::uint64_t said = 0;
  // A changed setting is kept for the later rounds, so documents that need both changes are
  // compared three times.
  while (outcome == DocumentsCompared::Outcome::MustMatchAtTheEnd ||
         outcome == DocumentsCompared::Outcome::MustReadWhole) {
    if (outcome == DocumentsCompared::Outcome::MustMatchAtTheEnd) {
      matching = DocumentComparer::Matching::AtTheEnd;
    } else {
      jobs = 1;
    }
    const bool oldRestarted = ioRun.Input().Restart();
    if (!oldRestarted || !ioNew.Restart()) {
      oFault = {.Document = oldRestarted ? ComparisonFault::Of::New : ComparisonFault::Of::Old,
                .Fault = TextFault("cannot read the documents again from their start")};
      return nullptr;
    }
    ioHeld.Clear();
    // Read before the next line replaces the comparison, since the count goes with it.
    said += documents->UnknownElementsSaid();
    documents = std::make_unique<DocumentsCompared>(ioRun, ioNew, ioHeld, names);
    documents->PassOver(said);
    outcome = documents->Compare(iOptions, matching, jobs);
  }
  if (outcome == DocumentsCompared::Outcome::BrokeOff) {
    oFault = documents->Error();
    return nullptr;
  }
  return documents;
}

}  // namespace TavexGps
