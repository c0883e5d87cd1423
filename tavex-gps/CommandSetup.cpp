/*
 * Opens what a command needs, carries its output and turns its outcome into an exit status. The
 * constructor sets Ready only after every requested part has opened and otherwise reports the
 * failure itself, so a command just has to stop.
 */
#include "CommandSetup.h"

#include "ExitStatus.h"
#include "Messages.h"

namespace TavexGps {

CommandRun::CommandRun(const CommandOptions& iOptions, Needs iNeeds) {
  std::string error;
  if (iNeeds.Input) {
    File = InputFile::Open(iOptions.InputPath, error);
    if (File == nullptr) {
      ReportError(error);
      return;
    }
    Bar.emplace(iOptions.Quiet, File->Size());
  }
  if (iNeeds.Plugin) {
    const std::string path = iOptions.PluginPath.empty() ? DefaultPluginPath() : iOptions.PluginPath;
    if (!Plugin.Open(path, error)) {
      ReportError(error);
      return;
    }
  }
  Ready = true;
}

std::string CommandRun::InputError(const std::string& iReaderError) const {
  // A failed read is the cause of whatever the reader then made of the input's early end.
  return File->ReadError().empty() ? iReaderError : File->ReadError();
}

std::string CommandRun::ListingError(const ListingReader& iReader) const {
  if (!iReader.Failed()) return InputError({});
  return InputError(File->Name() + ":" + std::to_string(iReader.ErrorLine()) + ": " + iReader.ErrorMessage());
}

// Has the output skip as much as was appended so far, since a pass from the start makes that text
// again.
std::string CommandRun::Restart() {
  Out.SkipNext(Out.Appended());
  return File->Restart() ? std::string() : "cannot read " + File->Name() + " again from its start";
}

// Output goes first so that it precedes the message; an input error outranks a failed write, and
// both give kExitBadInput.
int CommandRun::Finish(const std::string& iError) {
  const bool written = Out.Flush();
  if (Bar) Bar->Clear();
  if (!iError.empty()) {
    ReportError(iError);
    return kExitBadInput;
  }
  if (written) return kExitSuccess;
  ReportError(Out.Failure());
  return kExitBadInput;
}

}  // namespace TavexGps
