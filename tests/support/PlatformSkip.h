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
