#include "ServiceStateOwner.h"

// Linked into the host program only, never into a plug-in, whose exports are its own three.
StandIn::ServiceState* KELStandInServiceState() {
  static StandIn::ServiceState state;
  return &state;
}
