#include "io/ByteBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace TavexGps {

void ByteBuffer::Reserve(std::size_t iCapacity) {
  if (iCapacity <= Capacity) return;
  const std::size_t capacity = std::max(iCapacity, Capacity * 2);
  // new char[] leaves the bytes as they are: each is written before it is read.
  std::unique_ptr<char[]> storage(new char[capacity]);
  if (Size > 0) std::memcpy(storage.get(), Storage.get(), Size);
  Storage = std::move(storage);
  Capacity = capacity;
}

void ByteBuffer::Swap(ByteBuffer& ioOther) noexcept {
  std::swap(Storage, ioOther.Storage);
  std::swap(Capacity, ioOther.Capacity);
  std::swap(Size, ioOther.Size);
}

}  // namespace TavexGps
