#pragma once

#include <memory>

#include "Commands.h"
#include "InputFile.h"
#include "ListingReader.h"
#include "OutputBuffer.h"
#include "PluginHost.h"
#include "Progress.h"

namespace TavexGps {

// What a command starts from; each reports its own failure, a usage error.
std::unique_ptr<InputFile> OpenInput(const CommandOptions& iOptions);
bool OpenPlugin(const CommandOptions& iOptions, PluginHost& oHost);

// Ends a command that has done its work: writes what is pending and reports a failed write.
// Returns the exit status.
int FinishCommand(OutputBuffer& ioOutput, Progress& ioProgress);

// Reports bad input (the message names the place: "FILE:LINE: ..." or "FILE:LINE:COLUMN: ...")
// after writing what was printed before it, whole. Returns the exit status for bad input.
int FailOnInput(const std::string& iMessage, OutputBuffer& ioOutput, Progress& ioProgress);

// After a reader stopped: kExitSuccess when it reached the end of the input, otherwise reports why
// it stopped (its own error, or a failed read) and returns the exit status for bad input.
int CheckInputEnd(const std::string& iReaderError, const InputFile& iInput, OutputBuffer& ioOutput,
                  Progress& ioProgress);
int CheckListingEnd(const ListingReader& iReader, const InputFile& iInput, OutputBuffer& ioOutput,
                    Progress& ioProgress);

// "FILE:LINE" for messages.
std::string Place(const InputFile& iInput, std::size_t iLine);

}  // namespace TavexGps
