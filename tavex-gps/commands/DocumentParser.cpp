#include "commands/DocumentParser.h"

#include "io/BlockedSource.h"
#include "xml/XmlDocumentParser.h"

namespace TavexGps {

namespace {

// Small enough to stay in the processor's cache with what the parser and the output hold.
constexpr std::size_t kParseBlockSize = std::size_t{64} << 10;

}  // namespace

InputFault ParseDocument(CommandRun& ioRun, BlockLoader& ioLoader) {
  // The progress line is brought up to date at each block of the input.
  BlockedSource input(
      ioRun.Input(), [&ioRun, &ioLoader] { ioRun.ShowProgress(ioLoader.BlocksLoaded()); }, kParseBlockSize);
  XmlDocumentParser parser(input, ioLoader);
  const InputFault error = parser.Parse();
  ioLoader.Finish();
  return ioRun.InputError(error);
}

}  // namespace TavexGps
