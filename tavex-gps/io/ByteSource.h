#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace TavexGps {

// Where the readers take their input from, in chunks: a file or, for tests and fuzzing, memory.
class ByteSource {
public:
  virtual ~ByteSource() = default;
  // Fills the start of oBuffer; returns how many bytes it put there, 0 at the end of the input.
  virtual std::size_t Read(std::span<char> oBuffer) = 0;
};

// Input held in memory, borrowed for the source's lifetime.
class MemorySource final : public ByteSource {
public:
  explicit MemorySource(std::string_view iText) : Rest(iText) {}
  std::size_t Read(std::span<char> oBuffer) override;

private:
  std::string_view Rest;
};

}  // namespace TavexGps
