#pragma once

#include <string>
#include <vector>

namespace TavexGps {

// Whether the run was started from Explorer: alone on a console of its own (double-clicked, or a
// file dropped on it), with no argument or a lone one that names a file, so that its window would
// close as soon as it ends. Never on POSIX systems.
bool StartedFromExplorer(const std::vector<std::string>& iArguments);

// Says what the program is and how to run it from cmd (for a dropped document, the command that
// shows what it holds), and waits for Enter before the window closes. Returns the exit status.
int ExplainHowToRun(const std::vector<std::string>& iArguments);

}  // namespace TavexGps
