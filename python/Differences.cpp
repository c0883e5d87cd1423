#include "Differences.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "GroupFunctions.h"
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

namespace py = pybind11;

namespace TavexGpsPython {

using namespace TavexGps;

py::tuple DiffIterator::Next() {
  std::string line;
  if (!Lines->ReadLine(line)) throw py::stop_iteration();
  const nlohmann::json object = nlohmann::json::parse(line);
  const std::string& id = object["id"].get_ref<const std::string&>();
  LoadedObject changed = StartObject(id);
  for (const nlohmann::json& group : object["groups"]) {
    const std::string& octets = group["octets"].get_ref<const std::string&>();
    std::vector<std::uint8_t> bytes;
    // Two hexadecimal digits an octet, a blank between them.
    for (std::size_t at = 0; at + 1 < octets.size(); at += 3) {
      std::uint8_t octet = 0;
      std::from_chars(octets.data() + at, octets.data() + at + 2, octet, 16);
      bytes.push_back(octet);
    }
    AddGroup(changed, GroupOf(group["name"].get_ref<const std::string&>()), bytes);
  }
  return py::make_tuple(object["change"].get<std::string>(), ObjectValue(std::move(changed)));
}

py::object Diff(py::handle iOld, py::handle iNew) {
  const ModuleSource oldSource(iOld, kFileChunkSize);
  const ModuleSource newSource(iNew, kFileChunkSize);
  if (oldSource.IsPath()) oldSource.Open();
  if (newSource.IsPath()) newSource.Open();
  // Each document is read on a thread of its own.
  CommandOptions options = ModuleRunOptions(oldSource.Path(), 2);
  options.Format = OutputFormat::Json;
  auto lines = std::make_unique<ScratchFile>();
  // Messages that name both documents say which is which, also of documents without a name.
  const ComparedNames names{oldSource.ShownName("the old document"), newSource.ShownName("the new document")};
  ComparisonFault fault;
  std::string writeError;
  WithoutGil([&] {
    CommandRun run(options, {.Input = true, .Plugin = true});
    std::string error;
    const std::unique_ptr<InputFile> newFile = InputFile::Open(newSource.Path(), error);
    if (newFile == nullptr) {
      fault = {.Document = ComparisonFault::Of::New, .Fault = TextFault(error)};
    } else if (!run.Started()) {
      fault.Fault = TextFault("cannot start the comparison");
    } else {
      HeldOutput held;
      if (CompareDocuments(options, run, *newFile, held, fault, &names) != nullptr) {
        OutputBuffer output;
        output.WriteTo(lines->Descriptor());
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
  return py::cast(std::make_unique<DiffIterator>(std::move(lines)));
}

}  // namespace TavexGpsPython
