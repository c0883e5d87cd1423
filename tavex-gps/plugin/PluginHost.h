#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KELOsmTavexPlugin.h"
#include "KELTavexGraphicPropertyExports.h"
#include "PluginLibrary.h"

namespace TavexGps {

// The plug-in as this program hosts it: the library opened by path at run time, its exports found
// by their plain names, and one plug-in object made by its factory and driven only through its
// virtual operations.
class PluginHost {
 public:
  // Opens the library at iPath and creates the plug-in object; false with the reason otherwise.
  bool Open(const std::string& iPath, std::string& oError);

  KELOsmTavex::Plugin& Plugin() { return *Instance; }
  // Another plug-in object, for a thread of its own; it must go before the host does.
  std::unique_ptr<KELOsmTavex::Plugin> NewPlugin() const { return std::unique_ptr<KELOsmTavex::Plugin>(Create()); }
  // The plug-in's table of 256 line widths by thickness number, as its export fills it.
  std::array<float, 256> ThicknessTable() const;
  // The host's line widths, by thickness number from 0, as the save path writes them into a block
  // (what the widths command prints).
  std::vector<std::string> WidthTexts() const;

 private:
  // Declared first so that the object is destroyed while its library is still open.
  StandIn::PluginLibrary Library;
  std::unique_ptr<KELOsmTavex::Plugin> Instance;
  KELTavexGraphicPropertyNewFunction Create = nullptr;
  KELTavexInitThicknessTableFunction InitTable = nullptr;
};

// The path of the plug-in's file under iDirectory, iBetween them: the one place that names the
// file, for the program and the Python module.
std::string PluginPathIn(std::string_view iDirectory, std::string_view iBetween);

// Where the plug-in lies beside this program: ../lib/ from the program's own directory, or on
// Windows, where the system looks for the DLLs a program loads, the program's directory itself.
// Empty when the system cannot say where the program lies.
std::string DefaultPluginPath();

}  // namespace TavexGps
