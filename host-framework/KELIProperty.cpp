/*
 * Defines IUnknown's destructor and a null-handle failure that ends the process through
 * KELFatalError.
 */
#include "KELIProperty.h"

#include "KELHostServices.h"

IUnknown::~IUnknown() = default;

void ThrowErrorNullVar() {
  KELFatalError("AssertionFailed:handle != NULL_var", nullptr, nullptr, nullptr, "standin-host/KELIProperty.cpp",
                __LINE__);
}
