/*
 * Runs apply: reads a second input that lists changes to objects, then writes the document with
 * those changes made. The listing's first bytes decide how it is read: as a workbook, as a CSV
 * table or as a property listing. All three fill the same ListedObjects, and the tables also
 * collect row edits. WriteAppliedDocument then writes from these, and FinishApplied turns its
 * result into messages and the exit status.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/ApplyEdits.h"
#include "commands/CommandSetup.h"
#include "commands/Commands.h"
#include "commands/ExitStatus.h"
#include "io/ByteSource.h"
#include "io/FileReplacement.h"
#include "io/Messages.h"
#include "io/WrittenNumber.h"
#include "listing/ListedObjects.h"
#include "listing/ListingReader.h"
#include "listing/WordsTable.h"
#include "sheets/WorkbookTable.h"
#include "words/GroupWords.h"

namespace TavexGps {

namespace {

// A listing's first line is enough to tell a table in words from a property listing.
constexpr std::size_t kTableHeaderLimit = std::size_t{64} << 10;

}  // namespace

int RunApply(const CommandOptions& iOptions) {
  FileReplacement replacement;
  // Also true when neither an output path nor in-place editing is asked for; the replacement is
  // then never begun, and must not be handed on as a target.
  if (!BeginReplacement(iOptions, replacement)) return kExitBadInput;
  CommandRun run(iOptions, {.Input = true, .Plugin = true, .Replacing = &replacement});
  if (!run.Started()) return run.StartStatus();
  const std::unique_ptr<InputFile> listingFile = OpenSecondInput(iOptions.ListingPath);
  if (listingFile == nullptr) return kExitUsage;
  listingFile->ReadAsText();
  // The whole listing is read, and any mistake in it reported, before a byte of the document is written.
  ListedObjects listed(run.Host().Plugin());
  std::string start;
  ReadInto(*listingFile, start, kTableHeaderLimit, true);
  PrefixedSource source(start, *listingFile);
  const bool isWorkbook = StartsWorkbook(start);
  // The workbook test comes first, so that ReadListingStart sees only text.
  const ListingStart kind = isWorkbook ? ListingStart{.IsTable = true} : ReadListingStart(start);
  GroupWords words(run.Host().Plugin());
  WordsTable table(listed, words);
  WorkbookTable workbook;
  // Where a table's row is, for messages: a CSV's line, a sheet's row.
  const auto place = [&](std::size_t iRow, std::optional<std::size_t> iCell) {
    return isWorkbook ? listingFile->Name() + ": " + workbook.Place(iRow, iCell)
                      : listingFile->Name() + ":" + NumberString(iRow);
  };
  if (isWorkbook) {
    if (const std::string refusal = WorkbookReadingRefusal(); !refusal.empty()) return run.Finish(refusal);
    // A workbook is parsed from memory as a whole, so the rest of the file is read here, whatever
    // its size; the other two kinds read through source.
    ReadInto(*listingFile, start, SIZE_MAX, false);
    if (!listingFile->ReadError().empty()) return run.Finish(listingFile->ReadError());
    if (!workbook.Read(start, table)) return run.Finish(listingFile->Name() + ": " + WorkbookErrorText(workbook));
    listed.NoteIdsReadAsNumbers();
  } else if (kind.IsTable) {
    const bool read = ReadCsvTable(source, kind.Separator, table);
    // The read error is looked at before the table's, since input that broke off can also leave a
    // table that does not parse.
    if (!listingFile->ReadError().empty()) return run.Finish(listingFile->ReadError());
    if (!read) return run.Finish(CsvErrorText(listingFile->Name(), table.Error()));
    listed.NoteIdsReadAsNumbers();
  } else {
    ListingReader reader(source);
    if (!listed.Read(reader)) return run.Finish(ListingErrorText(*listingFile, reader));
    if (!listingFile->ReadError().empty()) return run.Finish(listingFile->ReadError());
  }
  std::vector<InputFault> refusals;
  // Null Rows makes the jobs save each listed block, as a property listing replaces groups.
  // Non-null Refusals holds back output that does not go to a file until the last block is done,
  // and one refusal drops it.
  const ApplyEdits edits{.Listed = listed,
                         .Rows = kind.IsTable ? &table.Edits() : nullptr,
                         .SaysChanged = !iOptions.Quiet,
                         .Refusals = kind.IsTable && table.MayBeRefused() ? &refusals : nullptr,
                         .Refused = [&](const InputFault& iRefusal) {
                           if (!isWorkbook) return CsvErrorText(listingFile->Name(), iRefusal);
                           return place(iRefusal.Line, std::nullopt) + ": " +
                                  (iRefusal.Attribute.empty() ? std::string() : "column " + iRefusal.Attribute + ": ") +
                                  iRefusal.Text;
                         }};
  const bool toFile = iOptions.InPlace || !iOptions.OutputPath.empty();
  // The callback runs once for each missing object, and only if the run itself finished with
  // success; one missing object is enough for kExitBadInput.
  return FinishApplied(run, WriteAppliedDocument(iOptions, run, edits, toFile ? &replacement : nullptr),
                       [&](const ListedObjects::ObjectLine& iObject) {
                         std::string message = place(iObject.Line, std::nullopt) + ": object " +
                                               IdInMessage(iObject.Id) + " is not in " + run.Input().Name();
                         if (const std::string other = listed.IdReadAs(iObject.Id); !other.empty()) {
                           message += "; it has " + IdInMessage(other) + ", which a spreadsheet reads as the number " +
                                      IdInMessage(iObject.Id) + ": format the column as text, or use .xlsx";
                         }
                         return message;
                       });
}

}  // namespace TavexGps
