#pragma once

#include <cstddef>
#include <string>

namespace TavexGps {

// What the command line gave a command.
struct CommandOptions {
  std::string InputPath = "-";
  std::string PluginPath;  // empty: the plug-in beside the program
  bool Quiet = false;
  // Load, save and decode: how many jobs share the work, and how much input each takes at a time.
  unsigned Jobs = 1;
  std::size_t ChunkSize = kDefaultChunkSize;

  static constexpr std::size_t kDefaultChunkSize = std::size_t{1} << 20;
};

// Each runs one command to its end and returns the program's exit status.
int RunDecode(const CommandOptions& iOptions);
int RunWidths(const CommandOptions& iOptions);
int RunSave(const CommandOptions& iOptions);
int RunLoad(const CommandOptions& iOptions);

}  // namespace TavexGps
