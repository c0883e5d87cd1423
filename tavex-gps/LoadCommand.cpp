#include <memory>

#include "BlockLoader.h"
#include "CommandSetup.h"
#include "Commands.h"
#include "DocumentParser.h"
#include "ExitStatus.h"
#include "ObjectPrinter.h"

namespace TavexGps {

int RunLoad(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = true, .Plugin = true});
  if (!run.Started()) return kExitUsage;
  const std::unique_ptr<BlockReceiver> printer = MakeObjectPrinter(iOptions.Format, run.Output());
  BlockLoader loader(run.Host().Plugin(), *printer, run.Input().Name());
  return run.Finish(ParseDocument(run, loader));
}

}  // namespace TavexGps
