#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace TavexGps {

// Bytes of the input in storage of their own that grows without clearing it first and that two
// buffers swap, so that a piece can take over the buffer its bytes were read into instead of
// copying them.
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
  std::unique_ptr<char[]> Storage;
  std::size_t Capacity = 0;
  std::size_t Size = 0;
};

}  // namespace TavexGps
