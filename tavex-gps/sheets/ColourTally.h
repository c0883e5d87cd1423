#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace TavexGps {

// How often each colour (0xRRGGBB) comes in a stream of cells, in memory that does not grow with
// the stream: counters for at most iCounters colours, kept by the Space-Saving method. While no
// more colours than counters have come, every count is exact; after that a new colour takes the
// counter of the least counted one, with its count plus one, so that a colour counted more often
// than the stream's length over iCounters always holds a counter. The colours seen are also kept
// apart, one bit each, for their exact number.
class ColourTally {
 public:
  explicit ColourTally(std::size_t iCounters);

  void Count(std::uint32_t iColour);
  // The iLimit colours counted most, the most counted first, a tie to the lower colour, so that
  // the choice depends on the stream alone.
  std::vector<std::uint32_t> MostUsed(std::size_t iLimit) const;
  // How many different colours have come.
  std::uint64_t Distinct() const { return DistinctSeen; }

 private:
  struct Counter {
    std::uint64_t Times;
    std::uint32_t Colour;
  };

  // Counters in a heap, the least counted (a tie: the higher colour) on top.
  static bool Before(const Counter& iA, const Counter& iB) {
    return iA.Times != iB.Times ? iA.Times < iB.Times : iA.Colour > iB.Colour;
  }
  void SiftDown(std::size_t iAt);
  void SiftUp(std::size_t iAt);
  void Swap(std::size_t iA, std::size_t iB);

  std::size_t Capacity;
  std::vector<Counter> Heap;
  std::unordered_map<std::uint32_t, std::size_t> Places;  // colour: its counter in Heap
  std::vector<std::uint64_t> Seen;                        // a bit for each of the 2^24 colours
  std::uint64_t DistinctSeen = 0;
};

}  // namespace TavexGps
