#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "commands/Commands.h"
#include "plugin/PluginHost.h"
#include "words/GroupWords.h"

namespace TavexGpsPython {

// Where the plug-in lies for the module: in lib/ of the package, beside the module's file (links
// followed). In the build tree and the Debian package lib/ is a link to the program's ../lib/; in
// a wheel it holds the plug-in and the framework.
std::string ModulePluginPath();

// The options of a run of a command of the tool's on the module's input iInputPath, which messages
// call iInputName: the module's plug-in, quiet, iJobs jobs.
TavexGps::CommandOptions ModuleRunOptions(const std::string& iInputPath, const std::string& iInputName, unsigned iJobs);

// The plug-in, opened once on import; its objects serve one thread each. Throws
// std::runtime_error with the tool's message when it cannot be opened.
const TavexGps::PluginHost& ModulePlugin();

// The module's words and octets of groups, with a plug-in object of their own; used with the GIL
// held, which keeps one thread at a time on them.
TavexGps::GroupWords& ModuleWords();

}  // namespace TavexGpsPython
