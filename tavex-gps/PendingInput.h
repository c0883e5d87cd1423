#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ByteSource.h"

namespace TavexGps {

// The bytes a splitter has read and not yet cut off as a piece: they grow at the back by reads
// of a fixed size and are taken from the front, without clearing memory for each read.
class PendingInput {
 public:
  static constexpr std::size_t kReadSize = std::size_t{256} << 10;

  // Appends the next bytes of ioSource; returns how many came, 0 at its end.
  std::size_t ReadFrom(ByteSource& ioSource);
  // Moves the first iCount bytes to oBytes.
  void TakeFront(std::size_t iCount, std::string& oBytes);

  std::string_view Bytes() const { return {Data.data(), Size}; }
  std::size_t size() const { return Size; }

 private:
  std::vector<char> Data;
  std::size_t Size = 0;
};

}  // namespace TavexGps
