#pragma once

#include <array>

#include "StandInHost.h"

// Gives the host the widths iWidths while it lives and the default widths again after, so that a
// test that changed them leaves the next test the host it expects.
class ThicknessWidthsGuard {
 public:
  explicit ThicknessWidthsGuard(const std::array<float, StandIn::kThicknessNumbers>& iWidths) {
    StandIn::SetThicknessWidths(iWidths);
  }
  ThicknessWidthsGuard(const ThicknessWidthsGuard&) = delete;
  ThicknessWidthsGuard& operator=(const ThicknessWidthsGuard&) = delete;
  ~ThicknessWidthsGuard() { StandIn::RestoreThicknessWidths(); }
};
