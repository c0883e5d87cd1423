#pragma once

namespace TavexGpsPython {

// The plug-in's own lines, which it writes to standard error as it loads (its word on an element
// it does not know), caught on whichever thread it speaks and given to the script on its own
// thread as warnings.warn(line, tavex_gps.PluginWarning), so that a script can filter them.

// From now on the plug-in's lines are caught: called once, on import.
void CatchPluginLines();
// With the GIL held: warns of each line caught so far, in order. Raises what warnings.warn raises
// (an error, where a filter says so).
void WarnPluginLines();

}  // namespace TavexGpsPython
