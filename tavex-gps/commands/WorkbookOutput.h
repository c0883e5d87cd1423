#pragma once

#include <optional>
#include <string>

#include "commands/CommandSetup.h"
#include "sheets/TableWorkbook.h"

namespace TavexGps {

// A command's table in words as a workbook (--format xlsx): the rows its printers write go to
// the workbook instead of the output, which the workbook is written to at the end.
class WorkbookOutput {
 public:
  // Whether the options ask for a workbook that can be written: false, once the usage error is
  // reported, when this build writes none or standard output is a terminal, where a binary file
  // would garble the screen.
  static bool MayStart(const CommandOptions& iOptions);

  // Has the run's output go to a workbook whose table sheet is iSheetName, when the options ask
  // for one.
  WorkbookOutput(const CommandOptions& iOptions, CommandRun& ioRun, std::string iSheetName);
  bool Wanted() const { return Workbook.has_value(); }

  // Ends the run as CommandRun::Finish does, with the workbook written first (the rows before an
  // error too, as a table in CSV keeps them), and what it says said unless --quiet.
  int Finish(const std::string& iError = {});
  int Finish(const InputFault& iError) { return Finish(iError.Text.empty() ? std::string() : iError.Message()); }

 private:
  CommandRun& Run;
  bool Quiet;
  std::optional<TableWorkbook> Workbook;
};

}  // namespace TavexGps
