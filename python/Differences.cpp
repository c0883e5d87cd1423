#include "Differences.h"

#include <string_view>

#include "LoadedObjects.h"
#include "ModuleHost.h"
#include "ModuleSource.h"
#include "PluginLines.h"
#include "WithoutGil.h"
#include "commands/CommandSetup.h"
#include "commands/DocumentsCompared.h"
#include "io/HeldOutput.h"
#include "io/InputFile.h"
#include "io/OutputBuffer.h"
#include "listing/PackedObjects.h"

namespace py = pybind11;

namespace TavexGpsPython {

using namespace TavexGps;

py::tuple DiffIterator::Next() {
  std::string_view change;
  PackedObject object;
  for (;;) {
    PackedObjectReader reader(std::string_view(Block).substr(At));
    if (reader.NextDifference(change, object)) {
      At += reader.Taken();
      return py::make_tuple(py::str(change.data(), change.size()), ObjectValue(object));
    }
    // The rest of the difference is still in the file.
    Block.erase(0, At);
    At = 0;
    if (!Differences->ReadMore(Block)) throw py::stop_iteration();
  }
}

py::object Diff(py::handle iOld, py::handle iNew) {
  const ModuleSource oldSource(iOld, kFileChunkSize);
  const ModuleSource newSource(iNew, kFileChunkSize);
  if (oldSource.IsPath()) oldSource.Open();
  if (newSource.IsPath()) newSource.Open();
  // Each document is read on a thread of its own.
  CommandOptions options = ModuleRunOptions(oldSource.Path(), oldSource.ShownName(), 2);
  options.Format = OutputFormat::Packed;
  auto differences = std::make_unique<ScratchFile>();
  // Messages that name both documents say which is which, also of documents without a name.
  const ComparedNames names{oldSource.ShownName("the old document"), newSource.ShownName("the new document")};
  ComparisonFault fault;
  std::string writeError;
  WithoutGil([&] {
    CommandRun run(options, {.Input = true, .Plugin = true});
    std::string error;
    const std::unique_ptr<InputFile> newFile = InputFile::Open(newSource.Path(), error, newSource.ShownName());
    if (newFile == nullptr) {
      fault = {.Document = ComparisonFault::Of::New, .Fault = TextFault(error)};
    } else if (!run.Started()) {
      fault.Fault = TextFault("cannot start the comparison");
    } else {
      HeldOutput held;
      if (CompareDocuments(options, run, *newFile, held, fault, &names) != nullptr) {
        OutputBuffer output;
        output.WriteTo(differences->Descriptor());
        if (!held.PassTo(output)) writeError = held.Failure();
        if (!output.Flush()) writeError = output.Failure();
      }
    }
  });
  WarnPluginLines();
  if (!fault.Fault.Text.empty()) {
    throw(fault.Document == ComparisonFault::Of::New ? newSource : oldSource).Error(fault.Fault);
  }
  // A scratch file that could not be written is no fault of either document.
  if (!writeError.empty()) throw ModuleError(writeError);
  return py::cast(std::make_unique<DiffIterator>(std::move(differences)));
}

}  // namespace TavexGpsPython
