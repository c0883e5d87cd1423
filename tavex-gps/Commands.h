#pragma once

#include <cstdint>
#include <string>

namespace TavexGps {

// How load and decode print what they read: the listing form, or JSON Lines for scripts.
enum class OutputFormat { Text, Json };

// What the command line gave a command.
struct CommandOptions {
  std::string InputPath = "-";  // apply: the document
  std::string ListingPath = "-";  // apply: the listing
  std::string PluginPath;  // empty: the plug-in beside the program
  bool Quiet = false;
  OutputFormat Format = OutputFormat::Text;
  std::uint64_t Limit = 1000;  // report: the objects listed one by one
};

// Each runs one command to its end and returns the program's exit status.
int RunDecode(const CommandOptions& iOptions);
int RunWidths(const CommandOptions& iOptions);
int RunSave(const CommandOptions& iOptions);
int RunLoad(const CommandOptions& iOptions);
int RunApply(const CommandOptions& iOptions);
int RunReport(const CommandOptions& iOptions);

}  // namespace TavexGps
