/*
 * Opens the plug-in library, looks up its two exports by name and has the factory make the one
 * plug-in object. Open must have returned true before the thickness table or a plug-in object is
 * asked for, because those calls go straight through the pointers it fills.
 */
#include "plugin/PluginHost.h"

namespace TavexGps {

bool PluginHost::Open(const std::string& iPath, std::string& oError) {
  std::string reason;
  if (!Library.Open(iPath, reason)) {
    oError = "cannot load the plug-in " + iPath + ": " + reason;
    return false;
  }
  Create = Library.FindFunction<KELTavexGraphicPropertyNewFunction>("KELTavexGraphicPropertyNew");
  InitTable = Library.FindFunction<KELTavexInitThicknessTableFunction>("KELTavexInitThicknessTable");
  if (Create == nullptr || InitTable == nullptr) {
    oError = "the library " + iPath + " is not the graphic-property plug-in: it lacks KELTavexGraphicPropertyNew or " +
             "KELTavexInitThicknessTable";
    return false;
  }
  // Made only once both exports are found, so a library that lacks either one leaves no object
  // behind.
  Instance.reset(Create());
  return true;
}

std::array<float, 256> PluginHost::ThicknessTable() const {
  std::array<float, 256> table{};
  InitTable(table.data());
  return table;
}

}  // namespace TavexGps
