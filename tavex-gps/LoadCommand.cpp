#include <span>
#include <string_view>

#include "BlockLoader.h"
#include "CommandSetup.h"
#include "Commands.h"
#include "DocumentParser.h"
#include "ExitStatus.h"
#include "ListingFormat.h"

namespace TavexGps {

namespace {

// Prints each block as the listing of its object: the object line, then a group line for every
// property the plug-in defines.
class ListingPrinter final : public BlockReceiver {
public:
  explicit ListingPrinter(OutputBuffer& ioOutput) : Output(ioOutput) {}

  void StartBlock(std::string_view iId, bool) override { AppendObjectLine(Output.Pending(), iId); }
  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override {
    AppendGroupLine(Output.Pending(), iName, iOctets);
  }
  void EndElement() override { Output.FlushIfFull(); }

private:
  OutputBuffer& Output;
};

}  // namespace

int RunLoad(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = true, .Plugin = true});
  if (!run.Started()) return kExitUsage;
  ListingPrinter printer(run.Output());
  BlockLoader loader(run.Host().Plugin(), printer, run.Input().Name());
  return run.Finish(ParseDocument(run, loader));
}

}  // namespace TavexGps
