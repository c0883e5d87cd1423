#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "commands/Commands.h"
#include "io/FileReplacement.h"
#include "io/InputFault.h"
#include "io/InputFile.h"
#include "io/OutputBuffer.h"
#include "io/Progress.h"
#include "listing/ListingReader.h"
#include "plugin/PluginHost.h"

namespace TavexGps {

// What the reader made of the listing in iFile ("FILE:LINE: ..."), or why the file could not be
// read to its end; empty when the listing was read whole.
std::string ListingErrorText(const InputFile& iFile, const ListingReader& iReader);

// Opens the second input of a command that reads two (apply's listing, diff's new document); null,
// once the reason is reported as a usage error, when it cannot be opened.
std::unique_ptr<InputFile> OpenSecondInput(const std::string& iPath);

// What one run of a command works with: its input, the plug-in, its output and the progress line.
// The output's file (-o), the input and the plug-in are opened in this order, and a failure to open
// the input or the plug-in is reported as a usage error, one to replace the output's file as bad
// input.
class CommandRun {
 public:
  struct Needs {
    bool Input = true;
    bool Plugin = true;
    // The replacement of the file that the run writes, begun by a command that writes the file
    // itself (apply, set): where that file is the input (in place, or -o naming the input), the
    // input is read from the very file it checked and locked. Without one, the run writes -o's
    // file through a replacement of its own, which Finish puts in the file's place.
    const FileReplacement* Replacing = nullptr;
  };

  CommandRun(const CommandOptions& iOptions, Needs iNeeds);
  // False once the reason has been reported; the command then ends with StartStatus().
  bool Started() const { return Ready; }
  int StartStatus() const { return NotStarted; }

  InputFile& Input() { return *File; }
  PluginHost& Host() { return Plugin; }
  OutputBuffer& Output() { return Out; }
  // Shows how far the input has been read; cheap enough to call for every object.
  void ShowProgress(std::uint64_t iObjectsDone) {
    if (Bar) Bar->Update(File->BytesRead(), iObjectsDone);
  }

  // Why the input could not be read to its end, else iReaderError, what the reader made of the
  // input it was given, named as the input; without text when it reached the end.
  InputFault InputError(const InputFault& iReaderError) const;
  std::string ListingError(const ListingReader& iReader) const;

  // Prepares the run to start again from the input's start, as one job after the jobs: the
  // output written so far is passed over as it comes again. Returns why the input cannot be
  // read again, empty when it can.
  std::string Restart();

  // Ends the run: writes what is pending, then reports iError, if any, or a failed write; else puts
  // -o's file, written whole, in its place. Returns the exit status. What was printed before an
  // error stays, each line whole; -o's file stays as it was.
  int Finish(const std::string& iError = {});
  int Finish(const InputFault& iError) { return Finish(iError.Text.empty() ? std::string() : iError.Message()); }

 private:
  // -o's file, when the run writes it (Needs::Replacing not given); one replacement at a time in a
  // process, so made only then.
  std::optional<FileReplacement> OwnOutput;
  std::unique_ptr<InputFile> File;
  PluginHost Plugin;
  OutputBuffer Out;
  std::optional<Progress> Bar;
  bool Ready = false;
  int NotStarted;
};

// load: the run's document printed to the run's output as iOptions.Format says, in pieces on
// several jobs when it can be. Returns why it stopped early, empty when the whole document was
// printed (then without text).
InputFault WriteLoaded(const CommandOptions& iOptions, CommandRun& ioRun);

}  // namespace TavexGps
