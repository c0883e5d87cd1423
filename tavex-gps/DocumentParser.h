#pragma once

#include <string>

#include "BlockLoader.h"
#include "CommandSetup.h"

namespace TavexGps {

// Reads the run's input as an XML document, streaming with libxml2, and reports its elements to
// ioLoader. Returns why the document could not be read to its end ("FILE:LINE:COLUMN: ..." for
// malformed XML, or the input's read error), empty when it was.
std::string ParseDocument(CommandRun& ioRun, BlockLoader& ioLoader);

}  // namespace TavexGps
