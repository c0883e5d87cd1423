#include "commands/DocumentParser.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "xml/XmlDocumentParser.h"

namespace TavexGps {

namespace {

constexpr std::size_t kChunkSize = std::size_t{64} << 10;

// The input as the parser reads it: taken from the file in blocks of 64 KiB, small enough to stay
// in the processor's cache with what the parser and the output hold, handed out in the smaller
// pieces the parser asks for, with the progress line brought up to date at each block.
class ParserInput final : public ByteSource {
 public:
  ParserInput(CommandRun& ioRun, const BlockLoader& iLoader) : Run(ioRun), Loader(iLoader) {}

  // A failed read ends the input here; the command reports the read error rather than the early
  // end the parser then finds.
  std::size_t Read(std::span<char> oBuffer) override {
    if (Next == End) {
      Next = 0;
      End = Run.Input().Read(Block);
      Run.ShowProgress(Loader.BlocksLoaded());
    }
    const std::size_t count = std::min(oBuffer.size(), End - Next);
    std::memcpy(oBuffer.data(), Block.data() + Next, count);
    Next += count;
    return count;
  }

 private:
  CommandRun& Run;
  const BlockLoader& Loader;
  std::vector<char> Block = std::vector<char>(kChunkSize);
  std::size_t Next = 0;
  std::size_t End = 0;
};

}  // namespace

std::string ParseDocument(CommandRun& ioRun, BlockLoader& ioLoader) {
  ParserInput input(ioRun, ioLoader);
  XmlDocumentParser parser(input, ioLoader);
  const std::string error = parser.Parse();
  ioLoader.Finish();
  return ioRun.InputError(error.empty() ? std::string() : ioRun.Input().Name() + ":" + error);
}

}  // namespace TavexGps
