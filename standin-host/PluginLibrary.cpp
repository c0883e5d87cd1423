#include "PluginLibrary.h"

#include <utility>

// What does not depend on the system; opening, lookup and closing are in PluginLibrary<System>.cpp.
namespace StandIn {

PluginLibrary::PluginLibrary(PluginLibrary&& iOther) noexcept : Handle(std::exchange(iOther.Handle, nullptr)) {}

PluginLibrary& PluginLibrary::operator=(PluginLibrary&& iOther) noexcept {
  if (this != &iOther) {
    Close();
    Handle = std::exchange(iOther.Handle, nullptr);
  }
  return *this;
}

PluginLibrary::~PluginLibrary() { Close(); }

}  // namespace StandIn
