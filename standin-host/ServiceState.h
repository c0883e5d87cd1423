#pragma once

#include <array>
#include <utility>
#include <vector>

#include "StandInHost.h"

namespace StandIn {

// What the host services keep between calls: the widths they serve and the log of their calls.
struct ServiceState {
  std::array<float, kThicknessNumbers> Widths = DefaultThicknessWidths();
  std::vector<std::pair<int, int>> ThicknessCalls;
  int OmxatofCalls = 0;
};

// The one state of the process, whichever module's copy of the host services asks for it, so that
// what a test sets is what the plug-in's calls see. Each system has its own way to find it
// (ServiceStatePosix.cpp, ServiceStateWindows.cpp).
ServiceState& ProcessServiceState();

}  // namespace StandIn
