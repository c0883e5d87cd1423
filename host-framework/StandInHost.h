#pragma once

#include <array>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "KELHostApi.h"

// What the stand-in host framework gives beyond the host interface. Tests give the host other
// line widths and see how the plug-in used its services; the tool prints the widths, and a
// number as the framework writes it into a block. All are safe to call while other threads use
// the services.
namespace StandIn {

inline constexpr int kThicknessNumbers = 64;

// The widths in millimetres that KELGetMMThickness serves, by thickness number 0 to 63.
KEL_HOST_API std::array<float, kThicknessNumbers> DefaultThicknessWidths();
KEL_HOST_API void SetThicknessWidths(std::span<const float, kThicknessNumbers> iWidths);
KEL_HOST_API void RestoreThicknessWidths();

// While a log lives, the host services record how they are used: every call of KELGetMMThickness
// as (number, unit), in call order, and how often omxatof ran, from whichever thread they are
// called. With no log open they record nothing and pay one relaxed atomic load a call. One log
// at a time; it starts empty.
class KEL_HOST_API ServiceLog {
 public:
  ServiceLog();
  ServiceLog(const ServiceLog&) = delete;
  ServiceLog& operator=(const ServiceLog&) = delete;
  ~ServiceLog();

  std::vector<std::pair<int, int>> ThicknessCalls() const;
  int OmxatofCalls() const;
};

// The text that KELOmxTextStream writes for a number attribute (a width among them): the shortest
// text that reads back, rounded to single precision, as the same float. It lives in oBuffer.
inline constexpr std::size_t kNumberTextCapacity = 32;
KEL_HOST_API std::string_view NumberText(double iValue, std::array<char, kNumberTextCapacity>& oBuffer);

}  // namespace StandIn
