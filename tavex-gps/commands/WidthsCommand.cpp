#include <string>

#include "StandInHost.h"
#include "commands/CommandSetup.h"
#include "commands/Commands.h"
#include "commands/ExitStatus.h"
#include "io/WrittenNumber.h"

namespace TavexGps {

int RunWidths(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = false, .Plugin = true});
  if (!run.Started()) return run.StartStatus();
  const std::array<float, 256> table = run.Host().ThicknessTable();
  std::string& text = run.Output().Pending();
  for (int number = 0; number < StandIn::kThicknessNumbers; ++number) {
    std::array<char, StandIn::kNumberTextCapacity> width;
    AppendNumber(text, number);
    text.push_back(' ');
    // The save path widens the table's float to double and writes it as a number attribute.
    text.append(StandIn::NumberText(static_cast<double>(table[static_cast<std::size_t>(number)]), width));
    text.push_back('\n');
  }
  return run.Finish();
}

}  // namespace TavexGps
