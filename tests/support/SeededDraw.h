#pragma once

#include <cstdint>

// A small deterministic source of variety for generated test inputs: the same seed draws the same
// numbers on every run, platform and thread, so that a failure can be run again.
class SeededDraw {
 public:
  explicit SeededDraw(std::uint32_t iSeed) : State(iSeed) {}

  // A number from 0 to iBound - 1.
  std::uint32_t Next(std::uint32_t iBound) {
    State = State * 1664525u + 1013904223u;
    return (State >> 8) % iBound;
  }

 private:
  std::uint32_t State;
};
