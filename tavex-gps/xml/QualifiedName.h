#pragma once

#include <string_view>

namespace TavexGps {

// The local name of iName where iPrefix qualifies it ("plugin:VPMesh" with "plugin" is "VPMesh"),
// and an empty name where it does not. Without a prefix, a name is its own local name.
constexpr std::string_view LocalNameOf(std::string_view iName, std::string_view iPrefix) {
  if (iPrefix.empty()) return iName;
  if (iName.size() <= iPrefix.size() + 1 || !iName.starts_with(iPrefix) || iName[iPrefix.size()] != ':') return {};
  return iName.substr(iPrefix.size() + 1);
}

static_assert(LocalNameOf("plugin:VPMesh", "plugin") == "VPMesh" && LocalNameOf("plugins:VPMesh", "plugin").empty() &&
              LocalNameOf("plugin:", "plugin").empty() && LocalNameOf("VPMesh", "") == "VPMesh");

}  // namespace TavexGps
