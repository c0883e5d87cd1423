#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/CommandSetup.h"
#include "commands/Commands.h"
#include "io/FileReplacement.h"
#include "listing/ListedObjects.h"
#include "words/GroupEdits.h"
#include "words/ObjectEdits.h"

namespace TavexGps {

// What apply and set write into a document: the objects, and for a table in words their rows,
// by the listed objects' numbers (null for a listing, whose groups replace the blocks').
struct ApplyEdits {
  ListedObjects& Listed;
  const ObjectEdits* Rows = nullptr;
  // Whether an element with a listed id that holds no block gets one.
  bool IntoElements = true;
  // Whether standard output gets nothing when an object is not found: the output is held back
  // until every one is.
  bool AllOrNothing = false;
  // Whether the run says on standard error how many objects it changed, once it has written them.
  bool SaysChanged = false;
  // For a table whose rows are checked against the document's texts (WordsTable::MayBeRefused):
  // what is refused goes here, and is said as Refused words it, in the order of the table's
  // lines; then nothing is written, standard output held back until the whole document is read.
  std::vector<InputFault>* Refusals = nullptr;
  std::function<std::string(const InputFault&)> Refused = nullptr;
};

// What writing an edited document came to.
struct AppliedDocument {
  // Why the run stopped early, or the output could not be written or replaced; without text when
  // nothing went wrong.
  InputFault Error;
  // The listed objects the document does not have, in listing order: the file is not replaced.
  std::vector<ListedObjects::ObjectLine> Missing;
  // With rows: how many blocks they changed.
  std::uint64_t BlocksChanged = 0;
  // What the run says of them (ApplyEdits::SaysChanged), made before the file is replaced: after
  // that, nothing may fail for want of memory.
  std::string Changed;
  // The rows refused once the document's texts were known, as ApplyEdits::Refused words them.
  std::vector<std::string> Refused;

  bool Succeeded() const { return Error.Text.empty() && Missing.empty() && Refused.empty(); }
};

// Begins the replacement of the file that --in-place or -o name, if any. Called before the
// document is opened: the file is checked and locked first, so that a FIFO is refused rather
// than waited for, and a run that waited for another's lock reads what that one wrote. False once
// the reason is reported.
bool BeginReplacement(const CommandOptions& iOptions, FileReplacement& oReplacement);

// The run's document written with iEdits to the run's output: in pieces on several jobs when it
// can be, else as one job; a table's rows decide at each block's end what becomes of it. Returns
// why it stopped early, empty when the whole document was written.
InputFault WriteEdited(const CommandOptions& iOptions, CommandRun& ioRun, const ApplyEdits& iEdits,
                       std::uint64_t& oBlocksChanged);

// Writes the run's document with iEdits, to the run's output or, when ioReplacement is given
// (begun), to its file, which it replaces only when the whole run succeeds. The output is
// flushed; the caller says what went wrong.
AppliedDocument WriteAppliedDocument(const CommandOptions& iOptions, CommandRun& ioRun, const ApplyEdits& iEdits,
                                     FileReplacement* ioReplacement);

// Ends the tool's run of apply or set: reports what went wrong, each missing object as
// iNotFound says it, or what changed, and returns the exit status. Once the file is replaced,
// nothing can make the run fail but a failed flush of its directory, which says that the file is
// replaced.
int FinishApplied(CommandRun& ioRun, const AppliedDocument& iApplied,
                  const std::function<std::string(const ListedObjects::ObjectLine&)>& iNotFound);

}  // namespace TavexGps
