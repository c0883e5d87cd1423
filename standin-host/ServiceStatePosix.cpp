#include "ServiceState.h"

namespace StandIn {

// The stand-in host is one shared library in the process, and the plug-in's calls resolve against
// it, so its own state is the process's.
ServiceState& ProcessServiceState() {
  static ServiceState state;
  return state;
}

}  // namespace StandIn
