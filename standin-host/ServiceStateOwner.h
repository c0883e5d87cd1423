#pragma once

#include "ServiceState.h"

// Exported by a Windows host program (ServiceStateOwner.cpp): the host services' state of the process.
extern "C" __declspec(dllexport) StandIn::ServiceState* KELStandInServiceState();

namespace StandIn {
inline constexpr const char* kServiceStateOwnerExport = "KELStandInServiceState";
using ServiceStateOwnerFunction = ServiceState* (*)();
}  // namespace StandIn
