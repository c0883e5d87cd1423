#pragma once

#include <string>

#include "commands/CommandSetup.h"
#include "plugin/BlockLoader.h"

namespace TavexGps {

// Reads the run's input as an XML document, streaming, as every command that reads documents
// does (XmlDocumentParser), and hands its elements to ioLoader; the progress line follows the
// blocks loaded. A block that the input broke off in is ended. Returns why the document could not
// be read to its end (malformed XML where, or the input's read error), without text when it was.
InputFault ParseDocument(CommandRun& ioRun, BlockLoader& ioLoader);

}  // namespace TavexGps
