/*
 * Loads the plug-in library, finds its two exports and creates the object the host drives. Open
 * must have succeeded before the other methods are used, since they call through the pointers it
 * sets.
 */
#include "plugin/PluginHost.h"

#include "StandInHost.h"

namespace TavexGps {

bool PluginHost::Open(const std::string& iPath, std::string& oError) {
  std::string reason;
  if (!Library.Open(iPath, reason)) {
    oError = "cannot load the plug-in " + iPath + ": " + reason;
    return false;
  }
  Create = Library.FindFunction<KELTavexGraphicPropertyNewFunction>("KELTavexGraphicPropertyNew");
  InitTable = Library.FindFunction<KELTavexInitThicknessTableFunction>("KELTavexInitThicknessTable");
  // Both exports are checked before the factory is called, so a library lacking either one never
  // gets as far as making an object.
  if (Create == nullptr || InitTable == nullptr) {
    oError = "the library " + iPath + " is not the graphic-property plug-in: it lacks KELTavexGraphicPropertyNew or " +
             "KELTavexInitThicknessTable";
    return false;
  }
  Instance.reset(Create());
  return true;
}

std::array<float, 256> PluginHost::ThicknessTable() const {
  std::array<float, 256> table{};
  InitTable(table.data());
  return table;
}

std::vector<std::string> PluginHost::WidthTexts() const {
  const std::array<float, 256> table = ThicknessTable();
  std::vector<std::string> texts;
  // Only the first kThicknessNumbers of the table's 256 entries become texts, the index being the
  // thickness number.
  for (int number = 0; number < StandIn::kThicknessNumbers; ++number) {
    std::array<char, StandIn::kNumberTextCapacity> width;
    // The save path widens the table's float to double and writes it as a number attribute.
    texts.emplace_back(StandIn::NumberText(static_cast<double>(table[static_cast<std::size_t>(number)]), width));
  }
  return texts;
}

}  // namespace TavexGps
