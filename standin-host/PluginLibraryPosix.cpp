#include <dlfcn.h>
#include <unistd.h>

#include <utility>

#include "PluginLibrary.h"

namespace StandIn {

bool PluginLibrary::Open(const std::string& iPath, std::string& oError) {
  Close();
  Handle = dlopen(iPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  // glibc's loader says "No such file or directory" for a file it ran out of memory looking
  // for: a file that is there is tried once more before the loader's words are believed.
  if (Handle == nullptr && ::access(iPath.c_str(), F_OK) == 0) Handle = dlopen(iPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (Handle == nullptr) {
    const char* reason = dlerror();
    oError = reason != nullptr ? reason : "the library could not be loaded";
    // The loader's words start with the path, which the caller names already.
    if (oError.starts_with(iPath + ": ")) oError.erase(0, iPath.size() + 2);
    return false;
  }
  return true;
}

void* PluginLibrary::Find(const char* iName) const { return Handle != nullptr ? dlsym(Handle, iName) : nullptr; }

void PluginLibrary::Close() {
  // Handle is cleared as well, so closing twice does no harm.
  if (Handle != nullptr) dlclose(std::exchange(Handle, nullptr));
}

}  // namespace StandIn
