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
#include "commands/ApplyEdits.h"
#include "commands/CommandSetup.h"
#include "commands/DocumentEditor.h"
#include "commands/DocumentSaver.h"
#include "io/FileReplacement.h"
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
  DocumentOutput output(iFile);
  ChangeListing listing(iObjects);
  ListingReader reader(listing);
  const std::unique_ptr<KELOsmTavex::Plugin> plugin = ModulePlugin().NewPlugin();
  std::string document;
  DocumentSaver saver(*plugin, document, DocumentSaver::Part::Whole, nullptr);
  ListingItem item;
  while (reader.Next(item)) {
    saver.Add(item);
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

py::object Apply(py::handle iDocument, py::handle iChanges, py::handle iOutput, bool iInPlace, unsigned iJobs) {
  if (iInPlace && !iOutput.is_none()) throw py::value_error("apply takes output= or in_place=True, not both");
  const bool toPath = !iOutput.is_none() && (py::isinstance<py::str>(iOutput) || py::hasattr(iOutput, "__fspath__"));
  const ModuleSource source(iDocument, kFileChunkSize);
  if (iInPlace && !source.IsPath()) throw py::value_error("in_place=True needs the document as a path");

  // The changes are read whole, and any mistake in them raised, before a byte is written.
  const std::unique_ptr<KELOsmTavex::Plugin> plugin = ModulePlugin().NewPlugin();
  ListedObjects listed(*plugin);
  ChangeListing listing(iChanges);
  ListingReader reader(listing);
  if (!listed.Read(reader)) throw listing.Error(reader);
  if (source.IsPath()) source.Open();

  CommandOptions options;
  options.InputPath = source.Path();
  options.PluginPath = ModulePluginPath();
  options.Quiet = true;
  options.Jobs = iJobs;
  const std::string outputPath = iInPlace ? source.Path()
                                 : toPath ? py::module_::import("os").attr("fsdecode")(iOutput).cast<std::string>()
                                          : "";
  std::optional<ScratchFile> scratch;
  if (outputPath.empty()) scratch.emplace();
  std::unique_lock<std::mutex> turn;
  FileReplacement replacement;
  std::string error;
  {
    py::gil_scoped_release release;
    if (!outputPath.empty()) turn = std::unique_lock(ReplacementTurn());
    // Begun before the document is opened, so that in place it is read only once it is locked.
    if (outputPath.empty() || replacement.Begin(outputPath, error)) {
      CommandRun run(options,
                     {.Input = true, .Plugin = true, .Replacing = outputPath.empty() ? nullptr : &replacement});
      if (!run.Started()) {
        error = "cannot start apply";
      } else {
        run.Output().WriteTo(scratch ? scratch->Descriptor() : replacement.Descriptor());
        std::uint64_t blocksChanged = 0;
        const ApplyEdits edits{.Listed = listed, .Rows = nullptr, .IntoElements = true, .NotFound = {}};
        error = WriteEdited(options, run, edits, blocksChanged);
        if (error.empty() && !run.Output().Flush()) error = run.Output().Failure();
      }
    }
  }
  if (!error.empty()) throw source.Error(error);
  const std::vector<ListedObjects::ObjectLine> missing = listed.Missing();
  if (!missing.empty()) {
    throw ModuleError("objects[" + TavexGps::NumberString(listing.ObjectAt(missing.front().Line)) + "]: object " +
                      std::string(missing.front().Id) + " is not in " + source.ShownName());
  }
  if (!outputPath.empty()) {
    if (!replacement.Commit(error)) throw ModuleError(error);
    return py::none();
  }
  DocumentOutput output(iOutput);
  scratch->PassTo(output);
  return output.Result();
}

}  // namespace TavexGpsPython
