#pragma once

#include <array>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "KELHostApi.h"

// Controls of the stand-in host that a real host does not have: tests use them to give the host
// other line widths and to see how the plug-in used its services.
namespace StandIn {

inline constexpr int kThicknessNumbers = 64;

// The widths in millimetres that KELGetMMThickness serves, by thickness number 0 to 63.
KEL_HOST_API std::array<float, kThicknessNumbers> DefaultThicknessWidths();
KEL_HOST_API void SetThicknessWidths(std::span<const float, kThicknessNumbers> iWidths);
KEL_HOST_API void RestoreThicknessWidths();

// Every call of KELGetMMThickness as (number, unit), in call order, and how often omxatof ran.
KEL_HOST_API std::vector<std::pair<int, int>> ThicknessCalls();
KEL_HOST_API int OmxatofCalls();
KEL_HOST_API void ClearServiceLog();

// The text that KELOmxTextStream writes for a number attribute (a width among them): the shortest
// text that reads back, rounded to single precision, as the same float. It lives in oBuffer.
inline constexpr std::size_t kNumberTextCapacity = 32;
KEL_HOST_API std::string_view NumberText(double iValue, std::array<char, kNumberTextCapacity>& oBuffer);

}  // namespace StandIn
