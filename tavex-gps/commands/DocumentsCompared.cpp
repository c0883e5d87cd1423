#include "commands/DocumentsCompared.h"

#include "xml/XmlDocumentParser.h"

namespace TavexGps {

std::unique_ptr<DocumentsCompared> CompareDocuments(const CommandOptions& iOptions, CommandRun& ioRun, InputFile& ioNew,
                                                    HeldOutput& ioHeld, std::string& oError) {
  PrepareParsing();
  const bool mayRestart = ioRun.Input().PrepareRestart() && ioNew.PrepareRestart();
  // Jobs need a restart as one job where a document's pieces cannot carry it.
  unsigned jobs = mayRestart ? iOptions.Jobs : 1;
  auto matching = mayRestart ? DocumentComparer::Matching::AsTheyCome : DocumentComparer::Matching::AtTheEnd;
  auto documents = std::make_unique<DocumentsCompared>(ioRun, ioNew, ioHeld);
  auto outcome = documents->Compare(iOptions, matching, jobs);
  // What the plug-in said in the comparisons before, which the next passes over.
  std::uint64_t said = 0;
  while (outcome == DocumentsCompared::Outcome::MustMatchAtTheEnd ||
         outcome == DocumentsCompared::Outcome::MustReadWhole) {
    if (outcome == DocumentsCompared::Outcome::MustMatchAtTheEnd) {
      matching = DocumentComparer::Matching::AtTheEnd;
    } else {
      jobs = 1;
    }
    if (!ioRun.Input().Restart() || !ioNew.Restart()) {
      oError = "cannot read the documents again from their start";
      return nullptr;
    }
    ioHeld.Clear();
    said += documents->UnknownElementsSaid();
    documents = std::make_unique<DocumentsCompared>(ioRun, ioNew, ioHeld);
    documents->PassOver(said);
    outcome = documents->Compare(iOptions, matching, jobs);
  }
  if (outcome == DocumentsCompared::Outcome::BrokeOff) {
    oError = documents->Error();
    return nullptr;
  }
  return documents;
}

}  // namespace TavexGps
