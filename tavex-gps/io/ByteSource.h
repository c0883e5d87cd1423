#pragma once

#include <cstddef>
#include <span>
#include <string>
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

// The bytes read from a source already, then the rest of it: a reader that looked at the start
// of an input hands it on whole.
class PrefixedSource final : public ByteSource {
 public:
  PrefixedSource(std::string_view iPrefix, ByteSource& ioRest) : Prefix(iPrefix), Rest(ioRest) {}
  std::size_t Read(std::span<char> oBuffer) override;

 private:
  MemorySource Prefix;
  ByteSource& Rest;
};

// Reads up to iCount bytes from ioSource onto the end of ioBuffer (a std::string or a vector of
// char), which then ends where they do; returns how many came, 0 at the source's end.
template <class Buffer>
std::size_t ReadOnto(ByteSource& ioSource, Buffer& ioBuffer, std::size_t iCount) {
  const std::size_t kept = ioBuffer.size();
  ioBuffer.resize(kept + iCount);
  const std::size_t count = ioSource.Read(std::span<char>(ioBuffer.data() + kept, iCount));
  ioBuffer.resize(kept + count);
  return count;
}

// Appends to ioText what iSource gives until its first line feed has come (or iLimit bytes, or
// the source's end); appends the whole rest of the source when iLimit is SIZE_MAX.
void ReadInto(ByteSource& ioSource, std::string& ioText, std::size_t iLimit, bool iToFirstLineEnd);

}  // namespace TavexGps
