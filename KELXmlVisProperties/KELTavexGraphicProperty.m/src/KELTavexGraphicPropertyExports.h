#pragma once

#include <cstdint>

#include "KELOsmTavexPlugin.h"

// The library's exports, found by a host under these plain names.
#if defined(_WIN32)
#  define KEL_TAVEX_EXPORT __declspec(dllexport)
#else
#  define KEL_TAVEX_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// A new plug-in object, owned by the caller, who deletes it through this pointer.
KEL_TAVEX_EXPORT KELOsmTavex::Plugin* KELTavexGraphicPropertyNew();
// Fills 256 widths: numbers 0 to 63 from the host's thickness service, the rest as number 0.
// Returns the highest number that a width lookup considers, 63.
KEL_TAVEX_EXPORT std::uint8_t KELTavexInitThicknessTable(float* iTable);
// Marks the library as a graphic-property plug-in; returns 1.
KEL_TAVEX_EXPORT int VALTERNE_QORN2_INTERNAL_KELTavexGraphicProperty();
}

using KELTavexGraphicPropertyNewFunction = KELOsmTavex::Plugin* (*)();
using KELTavexInitThicknessTableFunction = std::uint8_t (*)(float*);
using KELTavexMarkerFunction = int (*)();
