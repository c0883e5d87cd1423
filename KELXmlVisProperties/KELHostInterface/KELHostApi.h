#pragma once

// Marks what the host framework library exports to plug-ins and host programs: exported while the
// library itself is built (KEL_HOST_BUILDING), imported by everyone else.
#if defined(_WIN32)
#  if defined(KEL_HOST_BUILDING)
#    define KEL_HOST_API __declspec(dllexport)
#  else
#    define KEL_HOST_API __declspec(dllimport)
#  endif
#else
#  define KEL_HOST_API __attribute__((visibility("default")))
#endif
