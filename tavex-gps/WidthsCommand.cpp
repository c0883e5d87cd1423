#include <string>

#include "CommandSetup.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "StandInHost.h"

namespace TavexGps {

int RunWidths(const CommandOptions& iOptions) {
  PluginHost host;
  if (!OpenPlugin(iOptions, host)) return kExitUsage;
  OutputBuffer output;
  Progress progress(true, std::nullopt);
  const std::array<float, 256> table = host.ThicknessTable();
  std::string& text = output.Pending();
  for (int number = 0; number < StandIn::kThicknessNumbers; ++number) {
    std::array<char, StandIn::kNumberTextCapacity> width;
    text.append(std::to_string(number));
    text.push_back(' ');
    // The save path widens the table's float to double and writes it as a number attribute.
    text.append(StandIn::NumberText(static_cast<double>(table[static_cast<std::size_t>(number)]), width));
    text.push_back('\n');
  }
  return FinishCommand(output, progress);
}

}  // namespace TavexGps
