/*
 * Finds the plug-in from the place of the module's own binary and keeps one opened host for the
 * process, from which the shared words object gets its plug-in object. The path is worked out anew
 * on each call, while host and words are made at first use and kept.
 */
#include "ModuleHost.h"

#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace TavexGpsPython {

std::string ModulePluginPath() {
  Dl_info info{};
  // The address of a function in this binary leads to the file it was loaded from.
  if (::dladdr(reinterpret_cast<const void*>(&ModulePluginPath), &info) == 0 || info.dli_fname == nullptr) return {};
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(info.dli_fname, nullptr), &std::free);
  const std::string file = resolved != nullptr ? resolved.get() : info.dli_fname;
  return TavexGps::PluginPathIn(std::string_view(file).substr(0, file.rfind('/')), "/lib/");
}

TavexGps::CommandOptions ModuleRunOptions(const std::string& iInputPath, const std::string& iInputName,
                                          unsigned iJobs) {
  TavexGps::CommandOptions options;
  options.InputPath = iInputPath;
  options.InputName = iInputName;
  options.PluginPath = ModulePluginPath();
  options.Quiet = true;
  options.Jobs = iJobs;
  return options;
}

const TavexGps::PluginHost& ModulePlugin() {
  // If opening throws, the static stays unset and the next call tries again.
  static const std::unique_ptr<TavexGps::PluginHost> host = [] {
    auto opened = std::make_unique<TavexGps::PluginHost>();
    std::string error;
    if (!opened->Open(ModulePluginPath(), error)) throw std::runtime_error(error);
    return opened;
  }();
  return *host;
}

TavexGps::GroupWords& ModuleWords() {
  static const std::unique_ptr<KELOsmTavex::Plugin> plugin = ModulePlugin().NewPlugin();
  static TavexGps::GroupWords words(*plugin);
  return words;
}

}  // namespace TavexGpsPython
