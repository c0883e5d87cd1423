#pragma once

// Marks what the host framework library exports to plug-ins and host programs. A host framework
// linked statically into each module (KEL_HOST_STATIC) exports nothing.
#if defined(_WIN32) && defined(KEL_HOST_STATIC)
#  define KEL_HOST_API
#elif defined(_WIN32)
#  if defined(KEL_HOST_BUILDING)
#    define KEL_HOST_API __declspec(dllexport)
#  else
#    define KEL_HOST_API __declspec(dllimport)
#  endif
#else
#  define KEL_HOST_API __attribute__((visibility("default")))
#endif
