// Counting the line feeds of a piece, which places every position after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <string>

#include "io/LineEnds.h"

namespace {

// Lengths around the sixteen bytes looked at together and the 255 blocks counted before a sum,
// with line feeds anywhere, next to each other and next to bytes that differ from them by a bit.
TEST(LineEnds, AreCountedAtEveryLength) {
  std::mt19937 random(7);
  const std::string alphabet = "\n\n\x0b\x8a\r x";
  for (const std::size_t length : std::initializer_list<std::size_t>{0, 1, 15, 16, 17, 31, 4079, 4080, 4097, 9000}) {
    std::string bytes(length, ' ');
    for (char& byte : bytes) byte = alphabet[random() % alphabet.size()];
    EXPECT_EQ(TavexGps::CountLineEnds(bytes), static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n')))
        << length;
  }
  EXPECT_EQ(TavexGps::CountLineEnds(std::string(255 * 16 * 3, '\n')), 255u * 16 * 3);
}

}  // namespace
