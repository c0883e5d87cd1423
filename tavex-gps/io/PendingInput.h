#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "io/ByteBuffer.h"
#include "io/ByteSource.h"

namespace TavexGps {

// The bytes a splitter has read and not yet cut off as a piece: they grow at the back by reads
// of a fixed size and are taken from the front. A piece takes over the buffer they were read
// into, and only the bytes after the cut are copied, into the buffer the piece gave back.
class PendingInput {
 public:
  static constexpr std::size_t kReadSize = std::size_t{256} << 10;

  // Appends the next bytes of ioSource; returns how many came, 0 at its end.
  std::size_t ReadFrom(ByteSource& ioSource);
  // Moves the first iCount bytes to ioBytes, whose storage the bytes after them move to.
  void TakeFront(std::size_t iCount, ByteBuffer& ioBytes);
  // Puts iParts, in order, before the bytes: those of pieces taken and given back.
  void PutBack(std::span<const std::string_view> iParts);

  std::string_view Bytes() const { return Data.View(); }
  std::size_t size() const { return Data.size(); }

 private:
  ByteBuffer Data;
};

}  // namespace TavexGps
