#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "io/OutputBuffer.h"

namespace TavexGps {

// Output held back until the command knows it stands: in memory up to a megabyte, and beyond that
// in an unnamed temporary file, so that memory does not grow with it.
class HeldOutput {
 public:
  HeldOutput() = default;
  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;
  ~HeldOutput();

  std::string& Pending() { return Text; }
  void FlushIfFull() {
    if (Text.size() >= kHeldInMemory) Spill();
  }
  // Drops what is held.
  void Clear();
  bool Empty() const { return Text.empty() && !Spilled; }
  // Hands what is held to ioOutput; false, with Failure() saying why, when the temporary file
  // could not be written or read back.
  bool PassTo(OutputBuffer& ioOutput);
  // The same, to iTake, in order, a block at a time.
  bool PassOn(const std::function<void(std::string_view)>& iTake);
  const std::string& Failure() const { return Error; }

 private:
  static constexpr std::size_t kHeldInMemory = std::size_t{1} << 20;

  void Spill();

  std::string Text;
  std::FILE* File = nullptr;
  bool Spilled = false;
  std::string Error;
};

}  // namespace TavexGps
