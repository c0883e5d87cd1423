/*
 * Prints the host's width texts, one to a line, each after its index and a space; the indexes
 * count from 0. The command takes no input document, but it does start the plug-in.
 */
#include <string>

#include "commands/CommandSetup.h"
#include "commands/Commands.h"
#include "commands/ExitStatus.h"
#include "io/WrittenNumber.h"

namespace TavexGps {

int RunWidths(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = false, .Plugin = true});
  if (!run.Started()) return run.StartStatus();
  std::string& text = run.Output().Pending();
  const std::vector<std::string> widths = run.Host().WidthTexts();
  for (std::size_t number = 0; number < widths.size(); ++number) {
    AppendNumber(text, number);
    text.push_back(' ');
    text.append(widths[number]);
    text.push_back('\n');
  }
  return run.Finish();
}

}  // namespace TavexGps
