#pragma once

#include <string>

#include "plugin/PluginHost.h"

namespace TavexGpsPython {

// Where the plug-in lies for the module: in ../lib/ from the directory of the module's file
// (links followed), as the program finds it from its own.
std::string ModulePluginPath();

// The plug-in, opened once on import; its objects serve one thread each. Throws
// std::runtime_error with the tool's message when it cannot be opened.
const TavexGps::PluginHost& ModulePlugin();

}  // namespace TavexGpsPython
