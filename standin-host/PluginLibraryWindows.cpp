#include <windows.h>

#include <string>
#include <utility>

#include "PluginLibrary.h"
#include "WindowsText.h"

namespace StandIn {

namespace {

std::string SystemMessage(DWORD iError) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, iError,
      0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = "error " + std::to_string(iError);
  if (length > 0 && text != nullptr) {
    std::string reason(text, length);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
      reason.pop_back();
    }
    message += ": " + reason;
  }
  LocalFree(text);
  return message;
}

}  // namespace

bool PluginLibrary::Open(const std::string& iPath, std::string& oError) {
  Close();
  const std::wstring path = WidePath(iPath);
  if (path.empty()) {
    oError = iPath + ": not a valid UTF-8 path";
    return false;
  }
  // No "cannot find the DLL" box from the system: the caller reports the failure.
  const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  Handle = LoadLibraryW(path.c_str());
  const DWORD error = GetLastError();
  SetErrorMode(previousMode);
  if (Handle == nullptr) {
    oError = iPath + ": " + SystemMessage(error);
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
