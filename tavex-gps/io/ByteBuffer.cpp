#include "io/ByteBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

namespace TavexGps {

void ByteBuffer::Reserve(std::size_t iCapacity) {
  if (iCapacity <= Capacity) return;
  const std::size_t capacity = std::max(iCapacity, Capacity * 2);
  // The bytes past Size are left as they are: each is written before it is read.
  char* const storage = static_cast<char*>(std::realloc(Storage.get(), capacity));
  if (storage == nullptr) throw std::bad_alloc();
  static_cast<void>(Storage.release());
  Storage.reset(storage);
  Capacity = capacity;
}

void ByteBuffer::Swap(ByteBuffer& ioOther) noexcept {
  std::swap(Storage, ioOther.Storage);
  std::swap(Capacity, ioOther.Capacity);
  std::swap(Size, ioOther.Size);
}

}  // namespace TavexGps
