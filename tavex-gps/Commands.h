#pragma once

#include <cstdint>
#include <string>

namespace TavexGps {

// What the command line gave a command.
struct CommandOptions {
  std::string InputPath = "-";
  std::string PluginPath;  // empty: the plug-in beside the program
  bool Quiet = false;
  std::uint64_t Limit = 1000;  // report: the objects listed one by one
};

// Each runs one command to its end and returns the program's exit status.
int RunDecode(const CommandOptions& iOptions);
int RunWidths(const CommandOptions& iOptions);
int RunSave(const CommandOptions& iOptions);
int RunLoad(const CommandOptions& iOptions);
int RunReport(const CommandOptions& iOptions);

}  // namespace TavexGps
