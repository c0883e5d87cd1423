#pragma once

#include <memory>
#include <string>

#include "io/OutputBuffer.h"
#include "listing/TableForm.h"
#include "plugin/BlockLoader.h"
#include "words/GroupWords.h"

namespace TavexGps {

// Prints the blocks load finds as rows of the table in words, in iForm: one row for each property
// defined, or one with empty cells for a block that defines none. The texts come from ioWords, which saves
// with a plug-in object that the loader does not use.
//
// The printer holds blocks back and puts a batch of them into words at once: saving an object
// between two of the parser's elements would have the processor fetch the parser's code and the
// save path's code again for every object. What it holds comes out at WriteHeld, or once a batch
// is full; Text is whole only then.
std::unique_ptr<BlockReceiver> MakeTablePrinter(std::string& oText, OutputBuffer* ioOutput, GroupWords& ioWords,
                                                const TableForm& iForm);

}  // namespace TavexGps
