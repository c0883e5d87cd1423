#include <memory>
#include <string>
#include <vector>

#include "commands/CommandSetup.h"
#include "commands/Commands.h"
#include "commands/DocumentEditor.h"
#include "commands/ExitStatus.h"
#include "io/FileReplacement.h"
#include "io/Messages.h"
#include "listing/ListedObjects.h"
#include "listing/ListingReader.h"

namespace TavexGps {

int RunApply(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = true, .Plugin = true});
  if (!run.Started()) return kExitUsage;
  const std::unique_ptr<InputFile> listingFile = OpenSecondInput(iOptions.ListingPath);
  if (listingFile == nullptr) return kExitUsage;
  std::string error;
  // The whole listing is read, and any mistake in it reported, before a byte of the document is written.
  ListedObjects listed(run.Host().Plugin());
  ListingReader reader(*listingFile);
  if (!listed.Read(reader)) return run.Finish(ListingErrorText(*listingFile, reader));
  if (!listingFile->ReadError().empty()) return run.Finish(listingFile->ReadError());

  // A document written to a file replaces the file only once it is whole and without error.
  const std::string outputPath = iOptions.InPlace ? iOptions.InputPath : iOptions.OutputPath;
  FileReplacement replacement;
  if (!outputPath.empty()) {
    if (!replacement.Begin(outputPath, error)) return run.Finish(error);
    run.Output().WriteTo(replacement.Descriptor());
  }
  error = EditDocument(run, listed);
  if (!error.empty()) return run.Finish(error);
  const int status = run.Finish();
  if (status != kExitSuccess) return status;
  const std::vector<ListedObjects::ObjectLine> missing = listed.Missing();
  for (const ListedObjects::ObjectLine& object : missing) {
    ReportError(listingFile->Name() + ":" + std::to_string(object.Line) + ": object " + std::string(object.Id) +
                " is not in " + run.Input().Name());
  }
  if (!missing.empty()) return kExitBadInput;
  if (!outputPath.empty() && !replacement.Commit(error)) {
    ReportError(error);
    return kExitBadInput;
  }
  return kExitSuccess;
}

}  // namespace TavexGps
