#include "CommandSetup.h"

#include "ExitStatus.h"
#include "Messages.h"

namespace TavexGps {

std::unique_ptr<InputFile> OpenInput(const CommandOptions& iOptions) {
  std::string error;
  std::unique_ptr<InputFile> input = InputFile::Open(iOptions.InputPath, error);
  if (input == nullptr) ReportError(error);
  return input;
}

bool OpenPlugin(const CommandOptions& iOptions, PluginHost& oHost) {
  std::string error;
  const std::string path = iOptions.PluginPath.empty() ? DefaultPluginPath() : iOptions.PluginPath;
  if (oHost.Open(path, error)) return true;
  ReportError(error);
  return false;
}

int FinishCommand(OutputBuffer& ioOutput, Progress& ioProgress) {
  const bool written = ioOutput.Flush();
  ioProgress.Clear();
  if (written) return kExitSuccess;
  ReportError(ioOutput.Failure());
  return kExitBadInput;
}

int FailOnInput(const std::string& iMessage, OutputBuffer& ioOutput, Progress& ioProgress) {
  ioOutput.Flush();
  ioProgress.Clear();
  ReportError(iMessage);
  return kExitBadInput;
}

int CheckInputEnd(const std::string& iReaderError, const InputFile& iInput, OutputBuffer& ioOutput,
                  Progress& ioProgress) {
  // A failed read is the cause of whatever the reader then made of the input's early end.
  if (!iInput.ReadError().empty()) return FailOnInput(iInput.ReadError(), ioOutput, ioProgress);
  if (!iReaderError.empty()) return FailOnInput(iReaderError, ioOutput, ioProgress);
  return kExitSuccess;
}

int CheckListingEnd(const ListingReader& iReader, const InputFile& iInput, OutputBuffer& ioOutput,
                    Progress& ioProgress) {
  const std::string error =
      iReader.Failed() ? Place(iInput, iReader.ErrorLine()) + ": " + iReader.ErrorMessage() : std::string();
  return CheckInputEnd(error, iInput, ioOutput, ioProgress);
}

std::string Place(const InputFile& iInput, std::size_t iLine) { return iInput.Name() + ":" + std::to_string(iLine); }

}  // namespace TavexGps
