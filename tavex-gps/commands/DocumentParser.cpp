#include "commands/DocumentParser.h"

#include "io/BlockedSource.h"
#include "xml/XmlDocumentParser.h"

namespace TavexGps {

std::string ParseDocument(CommandRun& ioRun, BlockLoader& ioLoader) {
  // The progress line is brought up to date at each block of the input.
  BlockedSource input(ioRun.Input(), [&ioRun, &ioLoader] { ioRun.ShowProgress(ioLoader.BlocksLoaded()); });
  XmlDocumentParser parser(input, ioLoader);
  const std::string error = parser.Parse();
  ioLoader.Finish();
  return ioRun.InputError(error.empty() ? std::string() : ioRun.Input().Name() + ":" + error);
}

}  // namespace TavexGps
