// A DLL that someone put where a program might look for one of the system's: loaded, it ends the
// process at once with status 99, so that a test sees that it was.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD iReason, LPVOID) {
  if (iReason == DLL_PROCESS_ATTACH) ExitProcess(99);
  return TRUE;
}
