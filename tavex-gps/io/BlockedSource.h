#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "io/ByteSource.h"

namespace TavexGps {

// A source taken in large blocks and handed out in the smaller pieces a parser asks for, so that
// reading costs one call of the source a block. A failed read ends the input here.
class BlockedSource final : public ByteSource {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{256} << 10;

  // iAfterBlock, when given, runs after each block is read: a progress line follows it.
  explicit BlockedSource(ByteSource& ioSource, std::function<void()> iAfterBlock = {},
                         std::size_t iBlockSize = kBlockSize)
      : Source(ioSource), AfterBlock(std::move(iAfterBlock)), Block(iBlockSize) {}

  std::size_t Read(std::span<char> oBuffer) override;

 private:
  ByteSource& Source;
  std::function<void()> AfterBlock;
  std::vector<char> Block;
  std::size_t Next = 0;
  std::size_t End = 0;
};

}  // namespace TavexGps
