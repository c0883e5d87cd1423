/*
 * Counts colours with a bounded min-heap and a map from each colour to its heap position. Each
 * change to the heap must be matched in the map, which is why elements move only through Swap.
 */
#include "sheets/ColourTally.h"

#include <algorithm>
#include <utility>

namespace TavexGps {

// One bit per 24-bit colour takes 262,144 words, 2 MiB, whatever the number of counters.
ColourTally::ColourTally(std::size_t iCounters) : Capacity(iCounters), Seen((std::size_t{1} << 24) / 64) {
  Heap.reserve(Capacity);
  Places.reserve(Capacity);
}

void ColourTally::Count(std::uint32_t iColour) {
  iColour &= 0xFFFFFF;
  std::uint64_t& seen = Seen[iColour / 64];
  const std::uint64_t bit = std::uint64_t{1} << (iColour % 64);
  if ((seen & bit) == 0) {
    seen |= bit;
    ++DistinctSeen;
  }
  if (const auto place = Places.find(iColour); place != Places.end()) {
    ++Heap[place->second].Times;
    // A count only grows, so its counter can only need to move away from the least counted top.
    SiftDown(place->second);
    return;
  }
  if (Heap.size() < Capacity) {
    Heap.push_back({1, iColour});
    Places.emplace(iColour, Heap.size() - 1);
    SiftUp(Heap.size() - 1);
    return;
  }
  // With a capacity of 0 there is no counter to take over; the distinct count above still holds.
  if (Heap.empty()) return;
  Places.erase(Heap.front().Colour);
  // The newcomer inherits the evicted count: if the top stood at 3, it starts at 4, so a count may
  // be too high but never too low.
  Heap.front() = {Heap.front().Times + 1, iColour};
  Places.emplace(iColour, 0);
  SiftDown(0);
}

std::vector<std::uint32_t> ColourTally::MostUsed(std::size_t iLimit) const {
  // Sorts a copy, as reordering Heap itself would leave Places pointing at the wrong counters.
  std::vector<Counter> counters = Heap;
  const auto more = [](const Counter& iA, const Counter& iB) { return Before(iB, iA); };
  const std::size_t kept = std::min(iLimit, counters.size());
  std::partial_sort(counters.begin(), counters.begin() + static_cast<std::ptrdiff_t>(kept), counters.end(), more);
  std::vector<std::uint32_t> colours;
  colours.reserve(kept);
  for (std::size_t n = 0; n < kept; ++n) colours.push_back(counters[n].Colour);
  return colours;
}

void ColourTally::Swap(std::size_t iA, std::size_t iB) {
  std::swap(Heap[iA], Heap[iB]);
  Places[Heap[iA].Colour] = iA;
  Places[Heap[iB].Colour] = iB;
}

void ColourTally::SiftDown(std::size_t iAt) {
  for (;;) {
    std::size_t least = iAt;
    for (const std::size_t child : {2 * iAt + 1, 2 * iAt + 2}) {
      if (child < Heap.size() && Before(Heap[child], Heap[least])) least = child;
    }
    if (least == iAt) return;
    Swap(iAt, least);
    iAt = least;
  }
}

void ColourTally::SiftUp(std::size_t iAt) {
  while (iAt > 0) {
    const std::size_t parent = (iAt - 1) / 2;
    if (!Before(Heap[iAt], Heap[parent])) return;
    Swap(iAt, parent);
    iAt = parent;
  }
}

}  // namespace TavexGps
