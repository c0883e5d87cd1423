#include <unistd.h>

#include <string>

#include "plugin/PluginHost.h"

namespace TavexGps {

std::string DefaultPluginPath() {
  std::string program(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", program.data(), program.size());
  program.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  const std::size_t slash = program.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string(".") : program.substr(0, slash);
  return directory + "/../lib/" TAVEX_PLUGIN_FILE_NAME;
}

}  // namespace TavexGps
