#include <windows.h>

#include "ServiceState.h"
#include "ServiceStateOwner.h"

namespace StandIn {

// A DLL must resolve every function it calls when it is linked, and a plug-in DLL imports nothing
// but system DLLs, so the host program and each plug-in carry a copy of the stand-in host. The
// host program keeps the state and exports where it is (ServiceStateOwner.cpp); every copy uses
// the program's. A program without that export gets the copy's own state.
ServiceState& ProcessServiceState() {
  static ServiceState* const state = [] {
    const FARPROC owner = GetProcAddress(GetModuleHandleW(nullptr), kServiceStateOwnerExport);
    if (owner != nullptr) return reinterpret_cast<ServiceStateOwnerFunction>(reinterpret_cast<void*>(owner))();
    static ServiceState own;
    return &own;
  }();
  return *state;
}

}  // namespace StandIn
