/*
 * Builds the plug-in's path from the program's own directory, and passes an unknown directory on
 * as an empty path.
 */
#include <string>

#include "io/HostSystem.h"
#include "plugin/PluginHost.h"

namespace TavexGps {

std::string DefaultPluginPath() {
  const std::string directory = ProgramDirectory();
  if (directory.empty()) return {};
#ifdef _WIN32
  return directory + "\\" TAVEX_PLUGIN_FILE_NAME;
#else
  return directory + "/../lib/" TAVEX_PLUGIN_FILE_NAME;
#endif
}

}  // namespace TavexGps
