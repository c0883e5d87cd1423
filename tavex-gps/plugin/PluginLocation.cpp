/*
 * Builds the plug-in's path by plain joining, so the middle part must bring its own separators:
 * /opt/x/bin gives /opt/x/bin/../lib/ and then the file name.
 */
#include <string>
#include <string_view>

#include "io/HostSystem.h"
#include "plugin/PluginHost.h"

namespace TavexGps {

std::string PluginPathIn(std::string_view iDirectory, std::string_view iBetween) {
  return std::string(iDirectory).append(iBetween).append(TAVEX_PLUGIN_FILE_NAME);
}

std::string DefaultPluginPath() {
  const std::string directory = ProgramDirectory();
  if (directory.empty()) return {};
#ifdef _WIN32
  return PluginPathIn(directory, "\\");
#else
  return PluginPathIn(directory, "/../lib/");
#endif
}

}  // namespace TavexGps
