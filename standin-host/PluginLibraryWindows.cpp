#include <windows.h>

#include <string>
#include <utility>

#include "PluginLibrary.h"
#include "WindowsText.h"

namespace StandIn {

bool PluginLibrary::Open(const std::string& iPath, std::string& oError) {
  Close();
  const std::wstring path = FullWidePath(iPath);
  if (path.empty()) {
    oError = "the name is not a path in UTF-8";
    return false;
  }
  // The whole path, as the system's search of the plug-in's own directory for the DLLs it imports
  // needs it. No "cannot find the DLL" box from the system: the caller reports the failure. What the
  // plug-in imports comes from its own directory or the system's, never from the current one.
  const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  Handle = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  const DWORD error = GetLastError();
  SetErrorMode(previousMode);
  if (Handle == nullptr) {
    oError = SystemErrorText(error);
    return false;
  }
  return true;
}

void* PluginLibrary::Find(const char* iName) const {
  if (Handle == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(Handle), iName));
}

void PluginLibrary::Close() {
  if (Handle != nullptr) FreeLibrary(static_cast<HMODULE>(std::exchange(Handle, nullptr)));
}

}  // namespace StandIn
