// The masks of the bytes that text and tags turn on, by every way the processor can build them,
// against the bytes one by one.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "xml/MarkupBytes.h"

namespace {

using TavexGps::MarkupBytes;

MarkupBytes ByteByByte(std::string_view iBytes) {
  MarkupBytes found;
  for (std::size_t i = 0; i < iBytes.size() && i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (iBytes[i] == '<') found.Open |= bit;
    if (iBytes[i] == '>') found.Close |= bit;
    if (iBytes[i] == '"') found.Quote |= bit;
    if (iBytes[i] == '\'') found.Apostrophe |= bit;
  }
  return found;
}

// Bytes of every value, those looked for among them often, and bytes next to them in value.
std::string RandomBytes(std::mt19937& ioRandom, std::size_t iCount) {
  const std::string frequent = "<>\"'=;?&";
  std::string bytes(iCount, ' ');
  for (char& byte : bytes) {
    byte = ioRandom() % 2 == 0 ? frequent[ioRandom() % frequent.size()] : static_cast<char>(ioRandom() % 256);
  }
  return bytes;
}

TEST(MarkupBytes, EveryWayFindsWhatEachByteSays) {
  std::mt19937 random(3);
  int ways = 0;
  for (int way = 0; way < 2; ++way) {
    MarkupBytes found;
    if (!TavexGps::FindMarkupBytesBy(way, std::string(64, ' ').data(), found)) continue;
    ++ways;
    for (int round = 0; round < 2000; ++round) {
      const std::string block = RandomBytes(random, 64);
      ASSERT_TRUE(TavexGps::FindMarkupBytesBy(way, block.data(), found));
      ASSERT_EQ(found, ByteByByte(block)) << "way " << way << ", round " << round;
    }
  }
  EXPECT_GE(ways, 1);
}

// Near the end of the bytes the masks stop where they do, whatever follows in memory.
TEST(MarkupBytes, StopAtTheEndOfTheBytes) {
  std::mt19937 random(5);
  const std::string bytes = RandomBytes(random, 200);
  for (std::size_t end = 0; end <= bytes.size(); ++end) {
    const std::string_view view(bytes.data(), end);
    for (std::size_t at = end >= 70 ? end - 70 : 0; at <= end; ++at) {
      ASSERT_EQ(TavexGps::FindMarkupBytes(view, at), ByteByByte(view.substr(at))) << at << " of " << end;
    }
  }
}

}  // namespace
