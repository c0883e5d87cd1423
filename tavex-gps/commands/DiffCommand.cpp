/*
 * Runs diff from its first checks to its exit status. The two documents are compared into a held
 * output, which is passed to the run's output before the workbook is finished; the warnings and
 * the summary are reported after that. A step that fails returns its status at once, so the
 * summary comes only when the steps before it succeeded.
 */
#include <memory>
#include <string>
#include <string_view>

#include "commands/CommandSetup.h"
#include "commands/Commands.h"
#include "commands/DocumentsCompared.h"
#include "commands/ExitStatus.h"
#include "commands/WorkbookOutput.h"
#include "io/HeldOutput.h"
#include "io/Messages.h"
#include "io/WrittenNumber.h"

namespace TavexGps {

namespace {

std::string Summary(const DiffCounts& iCounts) {
  return NumberString(iCounts.Differing()) + (iCounts.Differing() == 1 ? " object differs (" : " objects differ (") +
         NumberString(iCounts.Changed) + " changed, " + NumberString(iCounts.Added) + " added, " +
         NumberString(iCounts.Removed) + " removed) of " + NumberString(iCounts.Objects);
}

}  // namespace

int RunDiff(const CommandOptions& iOptions) {
  if (!WorkbookOutput::MayStart(iOptions)) return kExitUsage;
  CommandRun run(iOptions, {.Input = true, .Plugin = true});
  if (!run.Started()) return run.StartStatus();
  WorkbookOutput workbook(iOptions, run, "differences");
  const std::unique_ptr<InputFile> newFile = OpenSecondInput(iOptions.NewPath);
  if (newFile == nullptr) return kExitUsage;
  HeldOutput held;
  ComparisonFault fault;
  const std::unique_ptr<DocumentsCompared> documents = CompareDocuments(iOptions, run, *newFile, held, fault);
  if (documents == nullptr) return run.Finish(fault.Fault);
  if (!held.PassTo(run.Output())) return run.Finish(held.Failure());
  const int status = workbook.Finish();
  if (status != kExitSuccess) return status;
  // Each warning must end in a newline, as the next one is taken to start right after it: for
  // "a\nb\n", at goes 0, 2, 4 and the loop ends.
  for (std::size_t at = 0; at < documents->Said().size();) {
    const std::size_t end = documents->Said().find('\n', at);
    ReportError(std::string_view(documents->Said()).substr(at, end - at));
    at = end + 1;
  }
  if (const std::uint64_t more = documents->NotSaid(); more > 0) {
    ReportError(NumberString(more) + (more == 1 ? " more warning, not shown" : " more warnings, not shown"));
  }
  if (!iOptions.Quiet) ReportError(Summary(documents->Counts()));
  // Differences give the success status unless the exit code option asks for a status of their
  // own.
  return iOptions.ExitCode && documents->Counts().Differing() > 0 ? kExitDiffers : kExitSuccess;
}

}  // namespace TavexGps
