#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "commands/CommandSetup.h"
#include "commands/Commands.h"
#include "io/FileReplacement.h"
#include "listing/ListedObjects.h"
#include "words/GroupEdits.h"
#include "words/ObjectEdits.h"

namespace TavexGps {

// What apply and set write into a document: the objects, and for a table in words their rows,
// by ListedObjects::Object::Number (null for a listing, whose groups replace the blocks').
struct ApplyEdits {
  ListedObjects& Listed;
  const ObjectEdits* Rows = nullptr;
  // Whether an element with a listed id that holds no block gets one.
  bool IntoElements = true;
  // What is said of an object that the document does not have.
  std::function<std::string(const ListedObjects::ObjectLine&)> NotFound;
  // Whether standard output gets nothing when an object is not found: the output is held back
  // until every one is.
  bool AllOrNothing = false;
  // For a table whose rows are checked against the document's texts: what is refused goes here,
  // and is said as Refused words it, in the order of the table's lines; then nothing is written,
  // standard output held back until the whole document is read.
  std::vector<EditRefusal>* Refusals = nullptr;
  std::function<std::string(const EditRefusal&)> Refused = nullptr;
};

// Begins the replacement of the file that --in-place or -o name, if any. Called before the
// document is opened: the file is checked and locked first, so that a FIFO is refused rather
// than waited for, and a run that waited for another's lock reads what that one wrote. False once
// the reason is reported.
bool BeginReplacement(const CommandOptions& iOptions, FileReplacement& oReplacement);

// The run's document written with iEdits to the run's output: in pieces on several jobs when it
// can be, else as one job; a table's rows decide at each block's end what becomes of it. Returns
// why it stopped early, empty when the whole document was written.
std::string WriteEdited(const CommandOptions& iOptions, CommandRun& ioRun, const ApplyEdits& iEdits,
                        std::uint64_t& oBlocksChanged);

// Writes the run's document with iEdits, to standard output or to the file that --in-place or -o
// name through ioReplacement, begun by BeginReplacement, which replaces the file only when the
// whole run succeeds; returns the exit status. With rows, oBlocksChanged counts the blocks they
// changed.
int WriteAppliedDocument(const CommandOptions& iOptions, CommandRun& ioRun, const ApplyEdits& iEdits,
                         FileReplacement& ioReplacement, std::uint64_t& oBlocksChanged);

// Says on standard error how many objects an edit changed: "N objects changed".
void ReportChanged(std::uint64_t iObjects);

}  // namespace TavexGps
