/*
 * Compares first with objects matched as they come, and falls back on a second run from the start,
 * matching at the end, when the first asks for it. Both runs print into the same held output.
 */
#include "commands/DocumentsCompared.h"

#include "xml/XmlDocumentParser.h"

namespace TavexGps {

std::unique_ptr<DocumentsCompared> CompareDocuments(const CommandOptions& iOptions, CommandRun& ioRun, InputFile& ioNew,
                                                    HeldOutput& ioHeld, std::string& oError) {
  PrepareParsing();
  const bool mayRestart = ioRun.Input().PrepareRestart() && ioNew.PrepareRestart();
  auto documents = std::make_unique<DocumentsCompared>(ioRun, ioNew, ioHeld);
  // The first way may need both inputs read again, so it is chosen only when both can restart.
  auto outcome = documents->Compare(
      iOptions, mayRestart ? DocumentComparer::Matching::AsTheyCome : DocumentComparer::Matching::AtTheEnd);
  if (outcome == DocumentsCompared::Outcome::MustMatchAtTheEnd) {
    if (!ioRun.Input().Restart() || !ioNew.Restart()) {
      oError = "cannot read the documents again from their start";
      return nullptr;
    }
    ioHeld.Clear();
    // Read before the next line destroys the first comparison; the second then passes over that
    // many messages instead of repeating them.
    const std::uint64_t said = documents->UnknownElementsSaid();
    documents = std::make_unique<DocumentsCompared>(ioRun, ioNew, ioHeld);
    documents->PassOver(said);
    outcome = documents->Compare(iOptions, DocumentComparer::Matching::AtTheEnd);
  }
  if (outcome == DocumentsCompared::Outcome::BrokeOff) {
    oError = documents->Error();
    return nullptr;
  }
  return documents;
}

}  // namespace TavexGps
