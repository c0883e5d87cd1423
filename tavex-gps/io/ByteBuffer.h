#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace TavexGps {

// Bytes in storage of their own that grows without clearing it first and that two buffers swap,
// so that a piece can take over the buffer its bytes were read into instead of copying them.
// It grows by realloc, which moves a large block's pages rather than copying them: growing a
// buffer of many megabytes does not hold it twice for a moment, as a new copy would.
class ByteBuffer {
 public:
  std::string_view View() const { return {Storage.get(), Size}; }
  char* data() { return Storage.get(); }
  std::size_t size() const { return Size; }
  std::size_t capacity() const { return Capacity; }

  // Makes room for at least iCapacity bytes, keeping the first size() of them.
  void Reserve(std::size_t iCapacity);
  // Sets how many of the bytes are in use; at most capacity().
  void SetSize(std::size_t iSize) { Size = iSize; }
  void Swap(ByteBuffer& ioOther) noexcept;

 private:
  struct Release {
    void operator()(char* iStorage) const { std::free(iStorage); }
  };
  std::unique_ptr<char, Release> Storage;
  std::size_t Capacity = 0;
  std::size_t Size = 0;
};

}  // namespace TavexGps
