#pragma once

#include <cstdint>
#include <string>

#include "BlockLoader.h"

namespace TavexGps {

// Fills oBuffer with up to iLength bytes of the document; returns how many, 0 at its end.
using XmlReadFunction = int (*)(void* iInput, char* oBuffer, int iLength);

// Sets the parser up for the whole program, before any thread parses: no external entity or DTD
// is ever opened, whatever a document names.
void PrepareXmlParser();

// Reads one document with libxml2, streaming, and hands its elements to ioLoader. oError gets
// the first error that ends the parse, "LINE:COLUMN: message" with iLineOffset added to the
// parser's line numbers, and stays empty for a well-formed document. False when no parser could
// be started.
bool ParseBlocks(BlockLoader& ioLoader, XmlReadFunction iRead, void* iInput, std::int64_t iLineOffset,
                 std::string& oError);

}  // namespace TavexGps
