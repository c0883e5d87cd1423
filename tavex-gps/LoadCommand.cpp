#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BlockLoader.h"
#include "CommandSetup.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "XmlDocumentParser.h"

namespace TavexGps {

namespace {

constexpr std::size_t kChunkSize = std::size_t{256} << 10;

// The input as the parser reads it: taken from the file in large blocks, handed out in the
// smaller pieces the parser asks for, with the progress line brought up to date at each block.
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

int RunLoad(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = true, .Plugin = true});
  if (!run.Started()) return kExitUsage;
  const std::unique_ptr<ObjectPrinter> printer = MakeObjectPrinter(iOptions.Format, run.Output());
  BlockLoader loader(run.Host().Plugin(), run.Output(), *printer, run.Input().Name());
  ParserInput input(run, loader);
  XmlDocumentParser parser(input, loader);
  const std::string error = parser.Parse();
  loader.Finish();
  return run.Finish(run.InputError(error.empty() ? std::string() : run.Input().Name() + ":" + error));
}

}  // namespace TavexGps
