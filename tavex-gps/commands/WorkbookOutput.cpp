/*
 * Diverts a run's output into a workbook while rows are printed, and writes the workbook to that
 * same output at the end. For other formats nothing is diverted, and Finish only ends the run.
 */
#include "commands/WorkbookOutput.h"

#include "commands/ExitStatus.h"
#include "io/HostSystem.h"
#include "io/Messages.h"

namespace TavexGps {

bool WorkbookOutput::MayStart(const CommandOptions& iOptions) {
  if (iOptions.Format != OutputFormat::Xlsx) return true;
  if (const std::string refusal = WorkbookRefusal(); !refusal.empty()) {
    ReportError(refusal);
    return false;
  }
  if (iOptions.OutputPath.empty() && IsTerminal(1)) {
    ReportError("--format xlsx writes a binary file: redirect standard output to a file, or give -o FILE");
    return false;
  }
  return true;
}

WorkbookOutput::WorkbookOutput(const CommandOptions& iOptions, CommandRun& ioRun, std::string iSheetName)
    : Run(ioRun), Quiet(iOptions.Quiet) {
  if (iOptions.Format != OutputFormat::Xlsx) return;
  Workbook.emplace(std::move(iSheetName), ioRun.Host().WidthTexts());
  // The callback holds this object's address, so the object must stay in place until Finish takes
  // the callback away.
  ioRun.Output().WriteThrough([this](std::string_view iBytes) { Workbook->Take(iBytes); });
}

int WorkbookOutput::Finish(const std::string& iError) {
  if (!Workbook) return Run.Finish(iError);
  // Rows still pending must reach the workbook before the diversion ends; after it, the workbook's
  // own bytes go to the real output.
  Run.Output().Flush();
  Run.Output().WriteThrough(nullptr);
  std::string error = Workbook->Write(Run.Output());
  if (!Quiet && !Workbook->Notice().empty()) ReportError(Workbook->Notice());
  return Run.Finish(iError.empty() ? error : iError);
}

}  // namespace TavexGps
