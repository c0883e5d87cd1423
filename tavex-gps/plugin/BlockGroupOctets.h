#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "KELTavexNames.h"

namespace TavexGps {

// A block's groups: each group's octets as the block defines it, the last definition counting, as
// a host keeps it, or none. Cleared, it keeps the room of its octets, so that block after block
// takes nothing from the heap.
class BlockGroupOctets {
 public:
  static constexpr std::size_t kGroups = KELGroupNames.size();

  void Clear() { Present.fill(false); }
  void Define(std::size_t iGroup, std::span<const std::uint8_t> iOctets) {
    Octets[iGroup].assign(iOctets.begin(), iOctets.end());
    Present[iGroup] = true;
  }
  void Drop(std::size_t iGroup) { Present[iGroup] = false; }

  bool Has(std::size_t iGroup) const { return Present[iGroup]; }
  // The octets of a group the block has.
  std::span<const std::uint8_t> OctetsOf(std::size_t iGroup) const { return Octets[iGroup]; }
  std::size_t Count() const { return static_cast<std::size_t>(std::ranges::count(Present, true)); }

 private:
  std::array<std::vector<std::uint8_t>, kGroups> Octets;
  std::array<bool, kGroups> Present{};
};

}  // namespace TavexGps
