#pragma once

#include <gtest/gtest.h>

// Skips the running test on Windows, saying why: for a test that needs what the Windows build
// does not have (a locale of the C library, a program such as xmllint). Elsewhere the test runs,
// and a missing prerequisite there is a failure, never a skip. Use it first in the test body:
//   TAVEX_SKIP_ON_WINDOWS("needs the de_DE.UTF-8 locale");
#if defined(_WIN32)
#  define TAVEX_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "skipped on Windows: " << (reason)
#else
#  define TAVEX_SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif

// Skips the running test in a build with a sanitizer whose own memory counts as the program's: the
// address sanitizer keeps freed memory in quarantine and the thread sanitizer keeps shadow memory
// beside the program's, so resident memory grows with the work. For tests of peak memory.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#  define TAVEX_SANITIZER_HOLDS_MEMORY 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#    define TAVEX_SANITIZER_HOLDS_MEMORY 1
#  endif
#endif
#if defined(TAVEX_SANITIZER_HOLDS_MEMORY)
#  define TAVEX_SKIP_UNDER_SANITIZERS() \
    GTEST_SKIP() << "skipped under a sanitizer: its quarantine or shadow memory counts as the program's"
#else
#  define TAVEX_SKIP_UNDER_SANITIZERS() static_cast<void>(0)
#endif
