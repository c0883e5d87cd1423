#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace TavexGps {

// The ids of the objects diff has compared and let go, as their hashes alone: eight bytes of a
// table at most half full for each, so that an id that comes again after all is noticed.
class SeenIds {
 public:
  void Add(std::string_view iId);
  // True for every id added; true for another only when its hash is that of one added.
  bool MayHold(std::string_view iId) const;

 private:
  void Grow();

  std::vector<std::uint64_t> Slots;  // 0: empty, so a hash of 0 is kept as 1
  std::size_t Count = 0;
};

}  // namespace TavexGps
