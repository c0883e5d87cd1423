#pragma once

#include <string>

#include "commands/CommandSetup.h"
#include "listing/ListedObjects.h"

namespace TavexGps {

// Writes the run's document to its output as it is, but with the blocks of the objects in
// ioListed saved anew from their groups, and marks each listed object found in the document.
// Returns why it stopped early ("FILE:LINE:COLUMN: ..." or a read error), empty when the whole
// document was written.
std::string EditDocument(CommandRun& ioRun, ListedObjects& ioListed);

}  // namespace TavexGps
