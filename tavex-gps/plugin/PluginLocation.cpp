#include <string>

#include "io/HostSystem.h"
#include "plugin/PluginHost.h"

namespace TavexGps {

std::string DefaultPluginPath() { return ProgramDirectory() + "/" TAVEX_PLUGIN_DIRECTORY TAVEX_PLUGIN_FILE_NAME; }

}  // namespace TavexGps
