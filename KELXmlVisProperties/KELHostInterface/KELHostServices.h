#pragma once

#include "KELHostApi.h"

// The number a text holds, whatever the process locale. Blanks around the number are allowed;
// anything else that is not part of the number (an empty text among it) gives NaN, so that a
// garbled value never passes for a real one.
KEL_HOST_API double omxatof(const char* iText);

// The width in millimetres of thickness number iNumber, 0 to 63; iUnit 1 asks for millimetres,
// the only unit this host serves (any other gives NaN).
KEL_HOST_API float KELGetMMThickness(int iNumber, int iUnit);

// Reports a broken precondition ("AssertionFailed:..." with the source file and line) on the
// standard error stream and ends the process.
[[noreturn]] KEL_HOST_API void KELFatalError(const char* iMessage, const char* iArgument1, const char* iArgument2,
                                             const char* iArgument3, const char* iSourceFile, int iLine);
