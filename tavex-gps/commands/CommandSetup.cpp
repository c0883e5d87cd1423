/*
 * Opens what a command run works with and turns its outcome into messages and an exit status. The
 * constructor stops at the first thing that cannot be opened, and the caller must check Started()
 * before using the run. When an input ends in trouble, its own read error takes precedence over
 * what a reader made of it. Finish then settles the output.
 */
#include "commands/CommandSetup.h"

#include "commands/ExitStatus.h"
#include "io/Messages.h"
#include "io/WrittenNumber.h"

namespace TavexGps {

CommandRun::CommandRun(const CommandOptions& iOptions, Needs iNeeds) : NotStarted(kExitBadInput) {
  std::string error;
  // Begun before the input is opened, so that an input that is the file is read only once locked.
  if (iNeeds.Replacing == nullptr && !iOptions.OutputPath.empty()) {
    if (!OwnOutput.emplace().Begin(iOptions.OutputPath, error)) {
      // Finish commits whatever OwnOutput holds, so a replacement that never began must not stay
      // in it.
      OwnOutput.reset();
      ReportError(error);
      return;
    }
    Out.WriteTo(OwnOutput->Descriptor());
    // iNeeds is the constructor's own copy, so the in-place test below treats this replacement
    // like one a command passed in.
    iNeeds.Replacing = &*OwnOutput;
  }
  // Failures from here on count as usage errors; the initial kExitBadInput covers only the
  // replacement above.
  NotStarted = kExitUsage;
  if (iNeeds.Input) {
    const bool inPlace =
        iNeeds.Replacing != nullptr && (iOptions.InPlace || iNeeds.Replacing->Replaces(iOptions.InputPath));
    File = inPlace ? iNeeds.Replacing->OpenOriginal(iOptions.InputPath, error)
                   : InputFile::Open(iOptions.InputPath, error, iOptions.InputName);
    if (File == nullptr) {
      ReportError(error);
      return;
    }
    Bar.emplace(iOptions.Quiet, File->Size());
  }
  if (iNeeds.Plugin) {
    const std::string path = iOptions.PluginPath.empty() ? DefaultPluginPath() : iOptions.PluginPath;
    if (path.empty()) {
      ReportError(
          "cannot find where this program lies, beside which its plug-in is: name the plug-in with --plugin PATH");
      return;
    }
    if (!Plugin.Open(path, error)) {
      ReportError(error);
      return;
    }
  }
  Ready = true;
}

std::unique_ptr<InputFile> OpenSecondInput(const std::string& iPath) {
  std::string error;
  std::unique_ptr<InputFile> file = InputFile::Open(iPath, error);
  if (file == nullptr) ReportError(error);
  return file;
}

namespace {

// A failed read is the cause of whatever the reader then made of the input's early end.
std::string ReadOrReaderError(const InputFile& iFile, const std::string& iReaderError) {
  return iFile.ReadError().empty() ? iReaderError : iFile.ReadError();
}

}  // namespace

std::string ListingErrorText(const InputFile& iFile, const ListingReader& iReader) {
  if (!iReader.Failed()) return ReadOrReaderError(iFile, {});
  InputFault fault = iReader.Error();
  fault.File = iFile.Name();
  std::string message = fault.Message();
  if (fault.Earlier != 0) message += " (first on line " + NumberString(fault.Earlier) + ")";
  return ReadOrReaderError(iFile, message);
}

InputFault CommandRun::InputError(const InputFault& iReaderError) const {
  if (!File->ReadError().empty()) return TextFault(File->ReadError());
  if (iReaderError.Text.empty()) return {};
  InputFault named = iReaderError;
  named.File = File->Name();
  return named;
}

std::string CommandRun::ListingError(const ListingReader& iReader) const { return ListingErrorText(*File, iReader); }

std::string CommandRun::Restart() {
  // If 3000 bytes were appended, the next 3000 are dropped, so the second pass must begin with the
  // same output as the first.
  Out.SkipNext(Out.Appended());
  if (File->Restart()) return {};
  return File->RestartFailure().empty() ? "cannot read " + File->Name() + " again from its start"
                                        : File->RestartFailure();
}

int CommandRun::Finish(const std::string& iError) {
  // Flushed even when iError is set, so that output made before the error still gets out.
  const bool written = Out.Flush();
  if (Bar) Bar->Clear();
  if (!iError.empty()) {
    ReportError(iError);
    return kExitBadInput;
  }
  if (!written) {
    ReportError(Out.Failure());
    return kExitBadInput;
  }
  std::string error;
  // Committed last, once no error is left and the flush succeeded; a command's own replacement is
  // not touched here.
  if (OwnOutput && !OwnOutput->Commit(error)) {
    ReportError(error);
    return kExitBadInput;
  }
  return kExitSuccess;
}

}  // namespace TavexGps
