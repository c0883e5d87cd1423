#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "io/OutputBuffer.h"
#include "listing/OutputFormat.h"
#include "plugin/BlockLoader.h"

namespace TavexGps {

// How load prints the blocks it finds, each as the object it names: as listing lines, or as JSON
// Lines. What it prints goes out at an element's end once enough waits.
std::unique_ptr<BlockReceiver> MakeObjectPrinter(OutputFormat iFormat, OutputBuffer& ioOutput);
// The same printer writing to oText, for a job whose text a writer puts out later.
std::unique_ptr<BlockReceiver> MakeObjectPrinter(OutputFormat iFormat, std::string& oText);

}  // namespace TavexGps
