#pragma once

#include <string>

namespace StandIn {

// A plug-in library opened at run time, as a host opens it, and its exports found by plain name.
class PluginLibrary {
 public:
  PluginLibrary() = default;
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;
  PluginLibrary(PluginLibrary&& iOther) noexcept;
  PluginLibrary& operator=(PluginLibrary&& iOther) noexcept;
  ~PluginLibrary();

  // Opens the library at iPath (UTF-8; on Windows made whole, what it imports taken from its own
  // directory or the system's). On failure returns false and says why in oError, in the system's
  // words, without the path, which the caller names.
  bool Open(const std::string& iPath, std::string& oError);
  bool IsOpen() const { return Handle != nullptr; }
  // The address of the export named iName, or null.
  void* Find(const char* iName) const;

  template <class TFunction>
  TFunction FindFunction(const char* iName) const {
    return reinterpret_cast<TFunction>(Find(iName));
  }

 private:
  void Close();
  void* Handle = nullptr;
};

}  // namespace StandIn
