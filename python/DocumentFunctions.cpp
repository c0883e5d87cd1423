/*
 * Lets a Python script save objects as a document, or change objects in an existing one. Save
 * streams its objects block by block to the output, while Apply and Set first gather their edits
 * whole and then hand them to EditedDocument::Write. That method runs the edit without the GIL and
 * raises what went wrong once it holds the GIL again. A path is replaced through FileReplacement;
 * bytes and file objects are served from a scratch file after the edit has succeeded.
 */
#include "DocumentFunctions.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ChangeListing.h"
#include "DocumentOutput.h"
#include "ModuleErrors.h"
#include "ModuleHost.h"
#include "ModuleSource.h"
#include "PluginLines.h"
#include "WithoutGil.h"
#include "commands/ApplyEdits.h"
#include "commands/CommandSetup.h"
#include "commands/DocumentEditor.h"
#include "commands/DocumentSaver.h"
#include "commands/SetEdits.h"
#include "io/FileReplacement.h"
#include "io/Messages.h"
#include "io/WrittenNumber.h"
#include "listing/ListedObjects.h"
#include "listing/ListingReader.h"

namespace py = pybind11;

namespace TavexGpsPython {

using namespace TavexGps;

namespace {

// One replacement at a time in the process: its signal handlers know one temporary file.
std::mutex& ReplacementTurn() {
  static std::mutex turn;
  return turn;
}

}  // namespace

py::object Save(py::handle iObjects, py::handle iFile) {
  // Made before the iterable is touched, so a target that cannot be opened raises before any
  // object is taken.
  DocumentOutput output(iFile);
  ChangeListing listing(iObjects);
  ListingReader reader(listing);
  const std::unique_ptr<KELOsmTavex::Plugin> plugin = ModulePlugin().NewPlugin();
  std::string document;
  DocumentSaver saver(*plugin, document, DocumentSaver::Part::Whole, nullptr);
  ListingItem item;
  while (reader.Next(item)) {
    saver.Add(item);
    // The saver appends to document and Put empties it, so the text waiting here stays near one
    // block however many objects come.
    if (document.size() >= kOutputBlockSize) output.Put(document);
  }
  if (reader.Failed()) {
    // What was saved stays, the document left unfinished, as the tool leaves it.
    saver.Flush();
    output.Put(document);
    throw listing.Error(reader);
  }
  saver.Finish();
  output.Put(document);
  return output.Result();
}

EditedDocument::EditedDocument(py::handle iDocument, py::handle iOutput, bool iInPlace, unsigned iJobs)
    : Output(py::reinterpret_borrow<py::object>(iOutput)), Document(iDocument, kFileChunkSize), Jobs(iJobs) {
  if (iInPlace && !iOutput.is_none()) throw py::value_error("output= or in_place=True, not both");
  if (iInPlace && !Document.IsPath()) throw py::value_error("in_place=True needs the document as a path");
  if (iInPlace) {
    OutputPath = Document.Path();
  } else if (!iOutput.is_none() && (py::isinstance<py::str>(iOutput) || py::hasattr(iOutput, "__fspath__"))) {
    // A str or path-like output becomes a path to replace. None and file objects leave OutputPath
    // empty, which makes Write use a scratch file.
    OutputPath = py::module_::import("os").attr("fsdecode")(iOutput).cast<std::string>();
  }
}

py::object EditedDocument::Write(const ApplyEdits& iEdits,
                                 const std::function<ModuleError(const ListedObjects::ObjectLine&)>& iNotFound,
                                 std::uint64_t& oBlocksChanged) {
  if (Document.IsPath()) Document.Open();
  const CommandOptions options = ModuleRunOptions(Document.Path(), Document.ShownName(), Jobs);
  std::optional<ScratchFile> scratch;
  if (OutputPath.empty()) scratch.emplace();
  // Declared before replacement and so destroyed after it: the next edit gets its turn only once
  // this replacement is gone.
  std::unique_lock<std::mutex> turn;
  FileReplacement replacement;
  AppliedDocument applied;
  WithoutGil([&] {
    // The wait for the turn belongs inside WithoutGil. The holder keeps the turn until Write
    // returns and needs the GIL to get there, so waiting with the GIL held would leave both
    // threads stuck.
    if (!OutputPath.empty()) turn = std::unique_lock(ReplacementTurn());
    // Begun before the document is opened, so that in place it is read only once it is locked.
    if (OutputPath.empty() || replacement.Begin(OutputPath, applied.Error.Text)) {
      CommandRun run(options, {.Input = true, .Plugin = true, .Replacing = scratch ? nullptr : &replacement});
      if (!run.Started()) {
        applied.Error = TextFault("cannot start the edit");
      } else {
        if (scratch) run.Output().WriteTo(scratch->Descriptor());
        applied = WriteAppliedDocument(options, run, iEdits, scratch ? nullptr : &replacement);
      }
    }
  });
  WarnPluginLines();
  // The run's error goes before a refused row, and that before a missing object. Whichever is
  // raised, oBlocksChanged keeps the value the caller gave it.
  if (!applied.Error.Text.empty()) throw Document.Error(applied.Error);
  if (!applied.Refused.empty()) throw ModuleError(applied.Refused.front());
  if (!applied.Missing.empty()) throw iNotFound(applied.Missing.front());
  oBlocksChanged = applied.BlocksChanged;
  if (!scratch) return py::none();
  DocumentOutput output(Output);
  scratch->PassTo(output);
  return output.Result();
}

py::object Apply(py::handle iDocument, py::handle iChanges, py::handle iOutput, bool iInPlace, unsigned iJobs) {
  // Conflicting output options are raised here, before the changes are iterated.
  EditedDocument edited(iDocument, iOutput, iInPlace, iJobs);
  // The changes are read whole, and any mistake in them raised, before a byte is written.
  const std::unique_ptr<KELOsmTavex::Plugin> plugin = ModulePlugin().NewPlugin();
  ListedObjects listed(*plugin);
  ChangeListing listing(iChanges);
  ListingReader reader(listing);
  if (!listed.Read(reader)) throw listing.Error(reader);
  std::uint64_t blocksChanged = 0;
  return edited.Write(
      {.Listed = listed},
      [&](const ListedObjects::ObjectLine& iObject) {
        return ModuleError("objects[" + NumberString(listing.ObjectAt(iObject.Line)) + "]: object " +
                           IdInMessage(iObject.Id) + " is not in " + edited.Source().ShownName());
      },
      blocksChanged);
}

std::uint64_t Set(py::handle iDocument, py::handle iIds, const py::dict& iChanges, py::handle iOutput, bool iInPlace,
                  unsigned iJobs) {
  if (iOutput.is_none() && !iInPlace) {
    throw py::value_error(
        "set writes to output= (a path or a binary file object such as io.BytesIO()) or in_place=True");
  }
  EditedDocument edited(iDocument, iOutput, iInPlace, iJobs);
  std::vector<std::string> patterns;
  // A str is itself iterable, so without this case "ab" would become the two patterns "a" and "b".
  if (py::isinstance<py::str>(iIds)) {
    patterns.push_back(iIds.cast<std::string>());
  } else {
    for (const py::handle id : iIds) patterns.push_back(py::cast<std::string>(id));
  }
  if (patterns.empty()) throw py::value_error("ids names no pattern");
  std::vector<std::string> texts;  // the names and values, which the assignments see
  std::vector<py::handle> keys;
  for (const auto& [key, value] : iChanges) {
    texts.push_back(py::cast<std::string>(key));
    texts.push_back(py::cast<std::string>(value));
    keys.push_back(key);
  }
  std::vector<Assignment> assignments;
  // Built only once texts is full, since a later push_back could move the strings the assignments
  // refer to. Names and values alternate: {"a": "1", "b": "2"} gives a, 1, b, 2, so assignment 1
  // takes texts[2] and texts[3], and a fault with Index 1 names keys[1], "b".
  for (std::size_t at = 0; at < texts.size(); at += 2) assignments.push_back({texts[at], texts[at + 1]});
  std::vector<GroupEdit> edits;
  if (const std::optional<AssignmentFault> fault = ReadAssignments(assignments, ModuleWords(), edits)) {
    throw ModuleError("changes[" + std::string(py::repr(keys[fault->Index])) + "]: " + fault->What);
  }
  const std::unique_ptr<KELOsmTavex::Plugin> plugin = ModulePlugin().NewPlugin();
  ListedObjects listed(*plugin);
  ObjectEdits rows;
  std::uint64_t changed = 0;
  // The returned object is dropped, as the check at the top rules out a result in bytes; the count
  // arrives through changed.
  edited.Write(
      SetEdits(patterns, edits, listed, rows),
      [](const ListedObjects::ObjectLine& iPattern) {
        return ModuleError("no object's id matches " + IdInMessage(iPattern.Id));
      },
      changed);
  return changed;
}

}  // namespace TavexGpsPython
